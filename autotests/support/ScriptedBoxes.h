#pragma once

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

// The message-box script of one test: a box nobody scripted, a box with other text than
// expected, and an answer left unused at the end are test failures.
class ScriptedBoxes : public platform::MsgBoxScript {
public:
    ScriptedBoxes()
    {
        setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    }
    ~ScriptedBoxes() { EXPECT_EQ(pendingAnswers(), 0) << "scripted answers were left unused"; }
};
