/*
 * Tests that the editor opens at 680 x 420 with a fixed aspect ratio and width limits, snaps any
 * proposed size to a quarter-step scale, and keeps the panel at its logical size, scaled by a
 * transform so it fills the editor. A further test watches the panel's deletion: it must happen
 * after the editor drops its look and feel and before that look and feel is destroyed. Each case
 * opens a fresh editor through OpenEditor.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorTestSupport;

namespace
{
    // Counts the editor's size changes, so a test can tell whether the editor
    // corrected a proposed size with a setSize of its own.
    struct ResizeCounter final : juce::ComponentListener
    {
        // Only real size changes count, since a pure move reports wasResized as false.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                ++count;
        }

        int count = 0;
    };

    struct ScalingCase
    {
        int proposedWidth, proposedHeight;
        int width, height;
        float scale;
        int resizes;    // the proposal itself, plus one if the editor corrected it
    };
}

TEST (EditorScaling, OpensAtLogicalSizeWithFixedAspectAndLimits)
{
    OpenEditor open;
    auto& editor = *open.editor;

    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 680, 420));
    EXPECT_TRUE (editor.isResizable());

    auto* constrainer = editor.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    // The limits are 0.75 and 2 times the logical size: 510 = 0.75 × 680 and 1360 = 2 × 680.
    EXPECT_EQ (constrainer->getFixedAspectRatio(), 680.0 / 420.0);
    EXPECT_EQ (constrainer->getMinimumWidth(), 510);
    EXPECT_EQ (constrainer->getMinimumHeight(), 315);
    EXPECT_EQ (constrainer->getMaximumWidth(), 1360);
    EXPECT_EQ (constrainer->getMaximumHeight(), 840);

    EXPECT_EQ (open.panel().getBounds(), juce::Rectangle<int> (0, 0, 680, 420));
    EXPECT_TRUE (open.panel().getTransform().isIdentity());
}

TEST (EditorScaling, SnapsTheWidthToQuarterStepsAndScalesThePanel)
{
    // The expected sizes step by 170, a quarter of 680, and the scale is clamped to 0.75–2: 2000 /
    // 170 ≈ 11.8 rounds to 12 (3.0) and is cut to 2.0; 0 rounds to 0 and is raised to 0.75.
    const ScalingCase cases[] {
        { 594, 367, 510, 315, 0.75f, 2 },    // 3.494 quarter steps
        { 595, 368, 680, 420, 1.0f, 2 },     // exactly 3.5: away from zero
        { 764, 472, 680, 420, 1.0f, 2 },
        { 765, 472, 850, 525, 1.25f, 2 },    // exactly 4.5: away from zero
        { 300, 185, 510, 315, 0.75f, 2 },
        { 0, 0, 510, 315, 0.75f, 2 },
        { 2000, 1235, 1360, 840, 2.0f, 2 },
        { 680, 500, 680, 420, 1.0f, 2 },     // only the width picks the scale
        { 1020, 630, 1020, 630, 1.5f, 1 },   // already snapped: no correction
        { 700, 432, 680, 420, 1.0f, 2 },
        { 1190, 735, 1190, 735, 1.75f, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.proposedWidth) + " x " + juce::String (c.proposedHeight));

        OpenEditor open;
        ResizeCounter counter;
        // Attached only after construction, so the editor's initial sizing is not counted.
        open.editor->addComponentListener (&counter);

        open.editor->setSize (c.proposedWidth, c.proposedHeight);

        EXPECT_EQ (open.editor->getWidth(), c.width);
        EXPECT_EQ (open.editor->getHeight(), c.height);
        EXPECT_EQ (counter.count, c.resizes);

        auto& panel = open.panel();
        EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 680, 420));
        EXPECT_EQ (panel.getTransform(), juce::AffineTransform::scale (c.scale));
        // Mapping the panel's local bounds through its transform must fill the editor exactly,
        // e.g. 680 × 0.75 = 510.
        EXPECT_EQ (open.editor->getLocalArea (&panel, panel.getLocalBounds()),
                   open.editor->getLocalBounds());

        // The counter is destroyed before the editor, so the editor must not keep a pointer to it.
        open.editor->removeComponentListener (&counter);
    }
}

TEST (EditorScaling, ClosingResetsTheLookAndFeelAndDestroysThePanelBeforeIt)
{
    struct DeletionWatcher final : juce::ComponentListener
    {
        void componentBeingDeleted (juce::Component&) override
        {
            panelDeleted = true;
            // Compares addresses only, so it runs while the editor is still alive but being torn
            // down.
            editorLookAndFeelWasReset = &editor->getLookAndFeel() != lookAndFeel.get();
            lookAndFeelAliveAtPanelDeletion = lookAndFeel != nullptr;
        }

        juce::Component* editor = nullptr;
        // Turns null once the look and feel is deleted, which is checked after the editor is gone.
        juce::WeakReference<juce::LookAndFeel> lookAndFeel;
        bool panelDeleted = false, editorLookAndFeelWasReset = false, lookAndFeelAliveAtPanelDeletion = false;
    };

    OpenEditor open;
    DeletionWatcher watcher;
    watcher.editor = open.editor.get();
    watcher.lookAndFeel = &open.lookAndFeel();
    open.panel().addComponentListener (&watcher);

    // Without this the deletion checks would prove nothing about the panel's own look and feel.
    ASSERT_EQ (&open.panel().getLookAndFeel(), watcher.lookAndFeel.get());

    open.editor.reset();

    EXPECT_TRUE (watcher.panelDeleted);
    EXPECT_TRUE (watcher.editorLookAndFeelWasReset);
    EXPECT_TRUE (watcher.lookAndFeelAliveAtPanelDeletion);
    EXPECT_EQ (watcher.lookAndFeel.get(), nullptr);
}

TEST (EditorScaling, ProcessorCreatesTheEditorOnItself)
{
    OrvDelayProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

    ASSERT_NE (dynamic_cast<OrvDelayEditor*> (editor.get()), nullptr);
    EXPECT_EQ (&editor->processor, &processor);
}
