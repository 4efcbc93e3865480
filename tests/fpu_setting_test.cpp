// SPDX-License-Identifier: GPL-3.0-or-later
#include "x87/fpu_setting.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

#include "encoding/cp1252_literal.h"
#include "test_support.h"
#include "x87/errors.h"
#include "x87/primitives.h"

namespace kalmira {
namespace {

// The messages are the program's defined texts (the error box shows them,
// with a period, after a run that faulted).
TEST(FaultClasses, MessagesAndHierarchy)
{
    EXPECT_EQ(EInvalidOp().Message(), "Ungültige Gleitkommaoperation"_cp1252);
    EXPECT_EQ(EZeroDivide().Message(), "Gleitkommadivision durch Null");
    EXPECT_EQ(EOverflow().Message(), "Gleitkommaüberlauf"_cp1252);
    const EZeroDivide zero;
    const Exception& asException = zero;
    EXPECT_NE(dynamic_cast<const EMathError*>(&asException), nullptr);
    EXPECT_NE(dynamic_cast<const EExternal*>(&asException), nullptr);
    const EConvertError convert("x");
    const Exception& convertAsException = convert;
    EXPECT_EQ(dynamic_cast<const EMathError*>(&convertAsException), nullptr);
}

// Each operation raises its own class, and afterwards the next operation runs
// as if nothing had happened.
TEST(CheckedArithmetic, RaisesAtTheFaultingOperationAndRecovers)
{
    EstablishFloatingPointSetting();
    const extended zero = 0.0L;
    const extended huge = LDBL_MAX;
    EXPECT_THROW(Checked::Div(1.0L, zero), EZeroDivide);
    EXPECT_EQ(Checked::Add(1.0L, 2.0L), 3.0L);
    EXPECT_THROW(Checked::Div(zero, zero), EInvalidOp);
    EXPECT_EQ(Checked::Mul(2.0L, 3.0L), 6.0L);
    EXPECT_THROW(Checked::Mul(huge, 2.0L), EOverflow);
    EXPECT_THROW(Checked::Add(huge, huge), EOverflow);
    EXPECT_THROW(Checked::Sub(-huge, huge), EOverflow);
    EXPECT_THROW(Sqrt(-1.0L), EInvalidOp);
    EXPECT_EQ(Checked::Sub(5.0L, 2.0L), 3.0L);
    EXPECT_EQ(StatusWordAfter(0.0L) & kFaultMask, 0);
}

TEST(CheckedArithmetic, UnderflowDenormalsAndInexactAreSilent)
{
    EstablishFloatingPointSetting();
    // 1E-8000 lies far below the smallest denormal, 3,6E-4951: 0 by hand.
    EXPECT_EQ(Checked::Mul(1e-4000L, 1e-4000L), 0.0L);
    EXPECT_GT(Checked::Div(LDBL_MIN, 1024.0L), 0.0L);  // a denormal
    EXPECT_EQ(Checked::Mul(LDBL_TRUE_MIN, 2.0L), 2.0L * LDBL_TRUE_MIN);
    EXPECT_NO_THROW(Checked::Div(1.0L, 3.0L));
}

}  // namespace
}  // namespace kalmira
