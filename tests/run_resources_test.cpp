// SPDX-License-Identifier: GPL-3.0-or-later
// What a run holds besides its numbers: its helper threads (started only for
// sums with work for them), the separator it started with, and the one policy
// that turns an error into the box's text.
#include <gtest/gtest.h>

#include <clocale>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "common/thread_start.h"
#include "distributions/UDiskrVerteilungen.h"
#include "distributions/plain_sums.h"
#include "encoding/cp1252_literal.h"
#include "kernels/cumulative_sums.h"
#include "kernels/term_engine.h"
#include "run/calculation_run.h"
#include "run/error_box_text.h"
#include "run/fields.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/fpu_setting.h"

namespace kalmira {
namespace {

// A helper the system refuses is simply not there, and the sums come out
// the same, bit for bit, as the plain loops.
TEST(HelperThreads, GoOnWithTheThreadsTheSystemGrants)
{
    const std::size_t all = HelperThreads().Start();
    for (const int allowed : {0, 1, 2}) {
        ScopedThreadStartLimit limit(allowed);
        HelperThreads helpers;
        EXPECT_EQ(helpers.Start(), std::min<std::size_t>(all, static_cast<std::size_t>(allowed)));
        ScopedHelperThreads scope(&helpers);
        EstablishFloatingPointSetting();
        test::MeldungRecorder fast;
        const extended binom = BinomVertSumme(6000, 2500, 0.4L);
        const extended geo = GeoVertSumme(300000, 1e-5L);
        const extended hyp = HypGeoVertSumme(300, 1000, 400, 200);
        EXPECT_TRUE(test::SameBits(binom, plain::BinomVertSumme(6000, 2500, 0.4L))) << allowed;
        EXPECT_TRUE(test::SameBits(geo, plain::GeoVertSumme(300000, 1e-5L))) << allowed;
        EXPECT_TRUE(test::SameBits(hyp, plain::HypGeoVertSumme(300, 1000, 400, 200))) << allowed;
    }
}

// The parts on helper threads see the run's separator, not the process-wide
// one, and the work is split over every thread there is.
TEST(HelperThreads, PartsShareTheRunsSeparator)
{
    test::SeparatorScope processWide('.');
    HelperThreads helpers;
    ScopedHelperThreads scope(&helpers);
    RunSeparator run(',');
    std::mutex lock;
    std::multiset<char> seen;
    ForEachPart(0, 1000, [&](std::int64_t, std::int64_t) {
        std::lock_guard guard(lock);
        seen.insert(DecimalSeparator());
    });
    EXPECT_EQ(seen.size(), helpers.Count() + 1);
    EXPECT_EQ(seen.count(','), seen.size());
}

// An exception thrown in a part reaches the caller after every part ended.
TEST(HelperThreads, AFailingPartIsRethrownToTheCaller)
{
    HelperThreads helpers;
    ScopedHelperThreads scope(&helpers);
    std::atomic<int> ended{0};
    EXPECT_THROW(ForEachPart(0, 64,
                             [&](std::int64_t from, std::int64_t) {
                                 ++ended;
                                 if (from != 0) throw EOverflow();
                             }),
                 EOverflow);
    EXPECT_EQ(static_cast<std::size_t>(ended.load()), std::min<std::size_t>(helpers.Count() + 1, 64));
}

// Small sums are done before a helper would have started: they start none,
// and the first heavy sum starts them all. The results are the plain loops'.
TEST(HelperThreads, StartOnlyForTheFirstHeavySum)
{
    const std::size_t all = HelperThreads().Start();
    HelperThreads helpers;
    ScopedHelperThreads scope(&helpers);
    EstablishFloatingPointSetting();
    test::MeldungRecorder recorder;
    EXPECT_TRUE(test::SameBits(BinomVertSumme(200, 100, 0.3L), plain::BinomVertSumme(200, 100, 0.3L)));
    EXPECT_TRUE(test::SameBits(HypGeoVertSumme(40, 100, 50, 20), plain::HypGeoVertSumme(40, 100, 50, 20)));
    EXPECT_TRUE(test::SameBits(PoissonVertSumme(1754, 500.0L), plain::PoissonVertSumme(1754, 500.0L)));
    EXPECT_TRUE(test::SameBits(GeoVertSumme(5000, 0.001L), plain::GeoVertSumme(5000, 0.001L)));
    EXPECT_EQ(helpers.Count(), 0u);
    EXPECT_TRUE(test::SameBits(GeoVertSumme(3000000, 1e-7L), plain::GeoVertSumme(3000000, 1e-7L)));
    EXPECT_EQ(helpers.Count(), all);
}

// The window's fields as a map.
class MapFields : public FieldTexts {
public:
    explicit MapFields(const std::map<std::string, std::string>& changed)
    {
        for (const FieldFacts& f : kFields)
            if (f.kind != FieldKind::ReadOut) texts[std::string(f.name)] = std::string(f.initialText);
        for (const auto& [name, text] : changed) texts[name] = text;
    }
    std::string Text(Field field) const override { return texts.at(std::string(Facts(field).name)); }
    void SetText(Field field, const std::string& text) override
    {
        texts[std::string(Facts(field).name)] = text;
    }
    std::map<std::string, std::string> texts;
};

// A run starts its helper threads only when a sum has work for them, and the
// texts it writes are the same whether it gets them or not.
TEST(HelperThreads, ARunStartsThreadsOnlyForHeavySums)
{
    const std::size_t all = HelperThreads().Start();
    const struct {
        const char* name;
        std::map<std::string, std::string> changed;
        std::size_t starts;
    } cases[] = {
        {"the window's first texts", {}, 0},
        // The accurate evaluator settles these sums' texts: no loop, no thread.
        {"a binomial sum settled without the loop",
         {{"Edit_n_BinVert", "20000"}, {"Edit_k_BinVert", "10000"}, {"Edit_p_BinVert", "0,3"}},
         0},
        // Terms below 500 refused (one box; NGr - M = 7500 < n - k for k below
        // 500, by hand): the loop runs, on all cores.
        {"a heavy hypergeometric sum",
         {{"Edit_M_Hyp", "8500"}, {"Edit_NGross_Hyp", "16000"}, {"Edit_nHyp", "8000"}, {"Edit_kHyp", "4000"}},
         all},
    };
    for (const auto& c : cases) {
        test::MeldungRecorder recorder;
        MapFields granted(c.changed);
        {
            ScopedThreadStartLimit limit(1000);
            RunCalculation(granted, ',');
            EXPECT_EQ(static_cast<std::size_t>(1000 - limit.Left()), c.starts) << c.name;
        }
        MapFields refused(c.changed);
        {
            ScopedThreadStartLimit limit(0);
            RunCalculation(refused, ',');
        }
        EXPECT_EQ(granted.texts, refused.texts) << c.name;
    }
}

template <class E>
std::exception_ptr Thrown(E e)
{
    return std::make_exception_ptr(std::move(e));
}

// The same text for the same error, wherever it left a run. The texts are
// the defined ones (run/error_box_text.h): the program's own message, "Zu
// wenig Arbeitsspeicher", a library's text converted to Windows-1252 with "?"
// for what the code page lacks, "Unbekannter Fehler", each with the box's
// period.
TEST(ErrorMessage, OnePolicyForEveryError)
{
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    // The C library's words come in the user's character set; the cases are
    // written for UTF-8, which Windows' C runtime does not offer as a locale.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 C locale in this C library";
    const struct {
        const char* name;
        std::exception_ptr error;
        std::string box;
    } cases[] = {
        {"the program's own", Thrown(EZeroDivide()), "Gleitkommadivision durch Null."},
        {"out of memory", Thrown(std::bad_alloc()), "Zu wenig Arbeitsspeicher."},
        {"UTF-8 text", Thrown(std::runtime_error("Die Ressource ist zur Zeit nicht verfügbar")),
         "Die Ressource ist zur Zeit nicht verfügbar."_cp1252},
        {"beyond the code page", Thrown(std::runtime_error("→ x")), "? x."},
        {"malformed", Thrown(std::runtime_error("a\xC3")), "a?."},
        {"not an exception class", Thrown(42), "Unbekannter Fehler."},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorBoxTextOf(c.error), c.box) << c.name;
    // A system error (a refused thread, say) in the C library's words, decoded.
    const std::string system = ErrorMessage(
        Thrown(std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again))));
    EXPECT_FALSE(system.empty());
    EXPECT_EQ(system.find('\xC3'), std::string::npos) << system;
    std::setlocale(LC_CTYPE, saved.c_str());
}

}  // namespace
}  // namespace kalmira
