#include "OrvDelayEditor.h"

#include <cmath>

namespace EditorSize
{
    constexpr int logicalWidth = 680;
    constexpr int logicalHeight = 420;
    constexpr int minWidth = 510;
    constexpr int minHeight = 315;
    constexpr int maxWidth = 1360;
    constexpr int maxHeight = 840;
    constexpr float scaleStep = 0.25f;
    constexpr float minScale = 0.75f;
    constexpr float maxScale = 2.0f;
}

OrvDelayEditor::OrvDelayEditor (OrvDelayProcessor& p)
    : juce::AudioProcessorEditor (p),
      panel (p, lookAndFeel)
{
    // The knobs and the switch reach the look and feel through the component tree.
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (panel);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio ((double) EditorSize::logicalWidth / (double) EditorSize::logicalHeight);
    setResizeLimits (EditorSize::minWidth, EditorSize::minHeight, EditorSize::maxWidth, EditorSize::maxHeight);
    setSize (EditorSize::logicalWidth, EditorSize::logicalHeight);
}

// No component of the tree may still refer to the look and feel when it goes.
OrvDelayEditor::~OrvDelayEditor()
{
    setLookAndFeel (nullptr);
}

// Only the width picks the scale; any other size is corrected to the snapped one,
// whose own resized call then scales the panel. That nested call finds the size
// already snapped, so it never recurses further.
void OrvDelayEditor::resized()
{
    const auto quarterSteps = std::round ((float) getWidth() / (float) EditorSize::logicalWidth / EditorSize::scaleStep);
    const auto scale = juce::jlimit (EditorSize::minScale, EditorSize::maxScale, quarterSteps * EditorSize::scaleStep);

    const auto width = juce::roundToInt ((float) EditorSize::logicalWidth * scale);
    const auto height = juce::roundToInt ((float) EditorSize::logicalHeight * scale);

    if (width != getWidth() || height != getHeight())
    {
        setSize (width, height);
        return;
    }

    panel.setTransform (juce::AffineTransform::scale (scale));
    panel.setTopLeftPosition (0, 0);
}
