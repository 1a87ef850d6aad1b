#pragma once

#include "processor/OrvDelayProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>

// Rendering into images with the software renderer, and reading them back in the
// logical units the editor draws in.
namespace EditorTestHelpers
{
    inline juce::Image blankImage (int width, int height, float scale)
    {
        return juce::Image (juce::Image::ARGB, juce::roundToInt ((float) width * scale),
                            juce::roundToInt ((float) height * scale), true, juce::SoftwareImageType());
    }

    // Runs a drawing function on a transparent image of the given logical size.
    inline juce::Image draw (int width, int height, float scale, const std::function<void (juce::Graphics&)>& drawing)
    {
        auto image = blankImage (width, height, scale);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        drawing (g);
        return image;
    }

    // Paints a component and its children as the framework would, onto transparency.
    inline juce::Image render (juce::Component& component, float scale)
    {
        return draw (component.getWidth(), component.getHeight(), scale,
                     [&component] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
    }

    // The pixel under a logical point (unpremultiplied).
    inline juce::Colour pixelAt (const juce::Image& image, float scale, float x, float y)
    {
        return image.getPixelAt ((int) std::floor (x * scale), (int) std::floor (y * scale));
    }

    // The largest difference between two colours in any channel, alpha included.
    inline int colourDistance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getAlpha() - b.getAlpha()), std::abs (a.getRed() - b.getRed()),
                           std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()));
    }

    // The same, for the colour channels alone.
    inline int rgbDistance (juce::Colour a, juce::Colour b)
    {
        return colourDistance (a.withAlpha ((juce::uint8) 255), b.withAlpha ((juce::uint8) 255));
    }

    inline juce::String hex (juce::Colour c)
    {
        return c.toDisplayString (true);
    }

    // Sets a parameter in its own unit, as a host would. A value the parameter already
    // holds is left alone, so a default stays exact rather than going through the
    // normalised range and back.
    inline void setParameter (OrvDelayProcessor& processor, const juce::String& id, float value)
    {
        if (processor.apvts.getRawParameterValue (id)->load() == value)
            return;

        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}
