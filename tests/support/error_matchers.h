#pragma once
// Assertions on the error stop.

#include <gtest/gtest.h>

#include <string>

#include "numeric/error_stop.h"

// Runs the statement and expects it to stop the program with exactly this message.
#define EXPECT_ERROR_STOP(statement, expectedMessage)                                   \
    do {                                                                                \
        try {                                                                           \
            statement;                                                                  \
            ADD_FAILURE() << "expected the error stop \"" << (expectedMessage) << "\""; \
        } catch (const ErrorStop& stop) {                                               \
            EXPECT_EQ(stop.message(), std::string(expectedMessage));                    \
        }                                                                               \
    } while (false)
