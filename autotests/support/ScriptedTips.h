#pragma once

#include "platform/TipBoxScript.h"

#include <gtest/gtest.h>

// The HTML-box script of one test: a modal box nobody scripted, a box with other text than
// expected, and an answer left unused at the end are test failures.
class ScriptedTips : public platform::TipBoxScript {
public:
    ScriptedTips()
    {
        setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    }
    ~ScriptedTips() { EXPECT_EQ(pendingAnswers(), 0) << "scripted HTML-box answers were left unused"; }
};
