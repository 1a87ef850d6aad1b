#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// The framework's message manager and font machinery must exist for the whole run.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
