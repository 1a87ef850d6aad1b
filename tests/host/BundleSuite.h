#pragma once

#include "Vst3TestHost.h"

#include <gtest/gtest.h>

// A test suite that loads the built bundle once, as a host loads a module, and
// unloads it when the suite ends.
class BundleSuite : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        std::string error;
        module = vst3host::Module::load (vst3host::builtBundlePath(), error).release();
        ASSERT_NE (module, nullptr) << error;
    }

    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;
    }

    static inline vst3host::Module* module = nullptr;
};
