// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/bench_cases.h"

#include "distributions/UDiskrVerteilungen.h"
#include "distributions/plain_sums.h"
#include "kernels/cumulative_sums.h"

namespace kalmira::bench {

namespace {

BenchCase Binomial(const std::string& name, const std::string& key, std::int32_t n, std::int32_t k,
                   extended p, const std::string& pText)
{
    return {name,
            key,
            [=] { return BinomVertSumme(n, k, p); },
            [=] { return plain::BinomVertSumme(n, k, p); },
            [=](const Latencies& latency) { return BinomialWork(n, k, p, latency); },
            {"Edit_n_BinVert=" + std::to_string(n), "Edit_k_BinVert=" + std::to_string(k),
             "Edit_p_BinVert=" + pText}};
}

BenchCase Poisson(const std::string& name, const std::string& key, std::int32_t k, extended mu)
{
    return {
        name,
        key,
        [=] { return PoissonVertSumme(k, mu); },
        [=] { return plain::PoissonVertSumme(k, mu); },
        [=](const Latencies& latency) { return PoissonWork(k, latency); },
        {"Edit_kPoisson=" + std::to_string(k), "Edit_MuePoisson=" + std::to_string(static_cast<int>(mu))}};
}

BenchCase Geometric(const std::string& name, const std::string& key, std::int32_t k)
{
    return {name,
            key,
            [=] { return GeoVertSumme(k, 1e-9L); },
            [=] { return plain::GeoVertSumme(k, 1e-9L); },
            [=](const Latencies& latency) { return GeometricWork(k, latency); },
            {"Edit_k_GeoVert=" + std::to_string(k), "Edit_p_GeoVert=0,000000001"}};
}

}  // namespace

std::vector<BenchCase> BenchCases()
{
    return {
        Binomial("BinomVertSumme(20000,10000,0.3)", "binom-20000", 20000, 10000, 0.3L, "0,3"),
        Binomial("BinomVertSumme(50000,25000,0.3)", "binom-50000", 50000, 25000, 0.3L, "0,3"),
        Binomial("BinomVertSumme(100000,50000,0.5)", "binom-100000", 100000, 50000, 0.5L, "0,5"),
        Binomial("BinomVertSumme(10^6,5*10^5,0.001)", "binom-1000000", 1000000, 500000, 0.001L, "0,001"),
        {"HypGeoVertSumme(8000,16000,8000,4000)",
         "hyp-8000",
         [] { return HypGeoVertSumme(8000, 16000, 8000, 4000); },
         [] { return plain::HypGeoVertSumme(8000, 16000, 8000, 4000); },
         [](const Latencies& latency) { return HypergeometricWork(8000, 16000, 8000, 4000, latency); },
         {"Edit_nHyp=8000", "Edit_NGross_Hyp=16000", "Edit_M_Hyp=8000", "Edit_kHyp=4000"}},
        Poisson("PoissonVertSumme(1754,500)", "poisson-1754", 1754, 500.0L),
        Poisson("PoissonVertSumme(1600,1500)", "poisson-1600", 1600, 1500.0L),
        Geometric("GeoVertSumme(10^7,10^-9)", "geo-10000000", 10000000),
        Geometric("GeoVertSumme(2*10^8,10^-9)", "geo-200000000", 200000000),
    };
}

const BenchCase* FindCase(const std::vector<BenchCase>& cases, const std::string& key)
{
    for (const BenchCase& c : cases)
        if (c.key == key) return &c;
    return nullptr;
}

}  // namespace kalmira::bench
