#pragma once

#include "EditorTestHelpers.h"
#include "PanelTestAccess.h"
#include "editor/OrvDelayEditor.h"

#include <functional>
#include <memory>

namespace juce
{
    // The Linux message queue's own dispatch step; plug-in builds leave out
    // MessageManager::runDispatchLoopUntil.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace EditorTestSupport
{
    using Access = OrvastinePanelTestAccess;

    // A processor with its editor open, as a host holds them.
    struct OpenEditor
    {
        OpenEditor() : editor (std::make_unique<OrvDelayEditor> (processor)) {}

        // The panel is the editor's first child.
        OrvastinePanel& panel() const { return dynamic_cast<OrvastinePanel&> (*editor->getChildComponent (0)); }
        KovLookAndFeel& lookAndFeel() const { return dynamic_cast<KovLookAndFeel&> (editor->getLookAndFeel()); }

        OrvDelayProcessor processor;
        std::unique_ptr<OrvDelayEditor> editor;
    };

    using EditorTestHelpers::setParameter;

    // Lets posted calls and timers run on this, the message thread.
    inline void runMessageLoop (int milliseconds = 30)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<int> position, int numberOfClicks = 1,
                                          juce::ModifierKeys modifiers = {})
    {
        const auto now = juce::Time::getCurrentTime();
        const auto where = position.toFloat();

        return { juce::Desktop::getInstance().getMainMouseSource(), where, modifiers,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, where, now,
                 numberOfClicks, false };
    }

    inline juce::Image paintPanel (OrvastinePanel& panel)
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paint (g);
        return image;
    }

    // Number of pixels in area for which isInk holds.
    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                            const std::function<bool (juce::Colour)>& isInk)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    // The smallest rectangle holding every pixel of area for which isInk holds.
    inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area,
                                           const std::function<bool (juce::Colour)>& isInk)
    {
        juce::Rectangle<int> bounds;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (isInk (image.getPixelAt (x, y)))
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                              : bounds.getUnion ({ x, y, 1, 1 });

        return bounds;
    }

    // Text is anti-aliased, so it is told apart by colour family: tests give the
    // theme pure red, green, blue and yellow, far from the near-black background.
    inline bool isReddish (juce::Colour c)   { return c.getRed() > 60 && c.getRed() > 2 * c.getGreen() && c.getRed() > 2 * c.getBlue(); }
    inline bool isGreenish (juce::Colour c)  { return c.getGreen() > 60 && c.getGreen() > 2 * c.getRed() && c.getGreen() > 2 * c.getBlue(); }

    inline const Theme distinctTheme { "TST", juce::Colour (0xffff0000), juce::Colour (0xff00ff00),
                                       juce::Colour (0xff0000ff), juce::Colour (0xffffff00) };
}
