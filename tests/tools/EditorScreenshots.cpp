// Opens the editor of the built plug-in in an X11 window, as a host does, plays a
// pulsing tone through the plug-in so that the waterfall and the circuit show
// signal, picks each colour theme by clicking its swatch, and writes one PNG per
// theme at scale 1.
//
// Usage: orvastine_screenshots <output folder> [bundle path]

#include "Vst3TestHost.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Steinberg;

namespace
{
    // Used both for setupProcessing and by Player to time its blocks against the clock.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Size of the host window and of the region grabbed into each PNG; the editor is expected to
    // fill it at scale 1.
    constexpr int editorWidth = 680;
    constexpr int editorHeight = 420;

    // One screenshot: the name that goes into its file and the column of the swatch clicked for
    // it. Every swatch shares swatchCentreY.
    struct ThemeShot
    {
        const char* name;
        int swatchCentreX;    // of the swatch to click, in window pixels at scale 1
    };

    // Swatches sit 20 pixels apart; the PNGs are written in this order.
    constexpr ThemeShot themeShots[] { { "cyn", 562 }, { "mon", 582 }, { "red", 602 } };
    constexpr int swatchCentreY = 26;

    // A tone in short bursts, so the delay's repeats stand apart in the waterfall.
    class Player
    {
    public:
        Player (vst3host::PluginInstance& p, vst3host::PlugFrame& f) : plugin (p), frame (f) {}

        // Plays in real time while the view's events and timers are served.
        void play (double seconds)
        {
            // Whole blocks only: 1.0 s gives 48000 / 512 = 93.75, so 93 blocks, about 0.99 s of
            // sound.
            const auto blocks = (int) (seconds * sampleRate / blockSize);

            for (int b = 0; b < blocks; ++b)
            {
                // sample keeps counting across calls, so the pattern of bursts carries on from one
                // play to the next.
                for (int i = 0; i < blockSize; ++i, ++sample)
                {
                    const auto t = (double) sample / sampleRate;
                    // A burst of 0.12 s at amplitude 0.8 at the start of every 0.8 s, silence for
                    // the rest.
                    const auto envelope = std::fmod (t, 0.8) < 0.12 ? 0.8 : 0.0;
                    // A 330 Hz sine, with t in seconds.
                    const auto value = (float) (envelope * std::sin (2.0 * 3.141592653589793 * 330.0 * t));
                    block.input (0)[i] = value;
                    block.input (1)[i] = value;
                }

                plugin.process (block);
                // After each block the frame serves events and timers for 1000 * 512 / 48000 =
                // 10.67 ms, cut to 10 ms. This keeps playback near real time and lets the editor
                // repaint.
                frame.runFor ((int) (1000.0 * blockSize / sampleRate));
            }
        }

    private:
        vst3host::PluginInstance& plugin;
        vst3host::PlugFrame& frame;
        // Built once and reused for every block; its inputs are overwritten in place each time.
        vst3host::AudioBlock block { 2, 2, blockSize };
        long sample = 0;
    };

    ::Window firstChild (::Display* display, ::Window window)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::Window child = 0;

        // XQueryTree returns zero on failure, and the list can be null when there are no children;
        // a list that was returned must be released with XFree.
        if (XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            if (count > 0)
                child = children[0];

            XFree (children);
        }

        // 0 when the window has no child or the query failed.
        return child;
    }

    // A left click, sent straight to the plug-in's window as the X server would deliver it.
    void click (::Display* display, ::Window target, int x, int y)
    {
        // Press, then release. The release carries Button1Mask because an X button event's state
        // describes the buttons held just before it.
        for (auto type : { ButtonPress, ButtonRelease })
        {
            XEvent event {};
            event.xbutton.type = type;
            event.xbutton.display = display;
            event.xbutton.window = target;
            event.xbutton.root = DefaultRootWindow (display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            // Root coordinates equal window ones only while the host window stays at the root's
            // origin, where it was created.
            event.xbutton.x_root = x;
            event.xbutton.y_root = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            // XSendEvent delivers to the named window only, so the target must be the editor's own
            // window, not the host window above it.
            XSendEvent (display, target, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }

        XFlush (display);
    }

    bool writePng (::Display* display, ::Window window, const std::filesystem::path& file)
    {
        // Waits until the server has handled every earlier request, so the grab sees the latest
        // drawing.
        XSync (display, False);
        auto* image = XGetImage (display, window, 0, 0, editorWidth, editorHeight, AllPlanes, ZPixmap);

        if (image == nullptr)
            return false;

        // Packed RGB, three bytes per pixel, one row after another, the layout png_write_row reads
        // below.
        std::vector<png_byte> rows ((size_t) editorWidth * editorHeight * 3);

        for (int y = 0; y < editorHeight; ++y)
        {
            for (int x = 0; x < editorWidth; ++x)
            {
                const auto pixel = XGetPixel (image, x, y);
                auto* out = &rows[((size_t) y * editorWidth + (size_t) x) * 3];
                // The shifts take red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7
                // of each pixel.
                out[0] = (png_byte) ((pixel & image->red_mask) >> 16);
                out[1] = (png_byte) ((pixel & image->green_mask) >> 8);
                out[2] = (png_byte) (pixel & image->blue_mask);
            }
        }

        XDestroyImage (image);

        auto* stream = std::fopen (file.c_str(), "wb");

        if (stream == nullptr)
            return false;

        auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        auto* info = png_create_info_struct (png);
        png_init_io (png, stream);
        // Eight bits per channel, RGB, no interlace: the same layout as rows.
        png_set_IHDR (png, info, editorWidth, editorHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);

        for (int y = 0; y < editorHeight; ++y)
            png_write_row (png, &rows[(size_t) y * editorWidth * 3]);

        png_write_end (png, nullptr);
        png_destroy_write_struct (&png, &info);
        // Succeeds only if closing the stream, which flushes what was written, succeeds too.
        return std::fclose (stream) == 0;
    }

    // Prints the message to stderr and yields exit status 1 for main to return.
    int fail (const std::string& message)
    {
        std::cerr << "orvastine_screenshots: " << message << "\n";
        return 1;
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return fail ("usage: orvastine_screenshots <output folder> [bundle path]");

    const std::filesystem::path outputFolder (argv[1]);
    // The bundle path is optional; without it the path of the built bundle is used.
    const std::string bundle = argc > 2 ? argv[2] : vst3host::builtBundlePath();
    std::filesystem::create_directories (outputFolder);

    auto* display = vst3host::openDisplayAsHostsDo();

    if (display == nullptr)
        return fail ("no X display (run it under xvfb-run)");

    std::string error;
    auto module = vst3host::Module::load (bundle, error);

    if (module == nullptr)
        return fail (error);

    auto plugin = vst3host::PluginInstance::create (*module, error);

    if (plugin == nullptr)
        return fail (error);

    // Processing is set up and active before the view opens, so Player can process from its first
    // block.
    plugin->setupProcessing (sampleRate, blockSize);
    plugin->setActive (true);

    // A plain host window at the root's origin that the editor embeds into, as a host would
    // provide.
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0,
                                             editorWidth, editorHeight, 0, 0, 0);
    // Mapped and synced before attaching, so the plug-in embeds into a window the server already
    // shows.
    XMapWindow (display, window);
    XSync (display, False);

    int written = 0;

    {
        // Scoped so the frame outlives every use the view makes of it; the view lets go of it
        // before the block ends.
        vst3host::PlugFrame frame;
        auto view = plugin->createView (Vst::ViewType::kEditor);

        // setFrame must give kResultOk and attached must give kResultTrue.
        if (view == nullptr || view->setFrame (&frame) != kResultOk
            || view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID) != kResultTrue)
            return fail ("the plug-in's editor view could not be attached");

        Player player (*plugin, frame);
        // A second of sound before the first click, so the displays carry signal and the editor's
        // child window exists to be found.
        player.play (1.0);

        // The editor's window is the first child of the host window; the clicks are sent to it.
        const auto editorWindow = firstChild (display, window);

        for (const auto& shot : themeShots)
        {
            click (display, editorWindow, shot.swatchCentreX, swatchCentreY);
            // 2.5 s after each click lets the new theme paint and the waterfall fill again before
            // the capture.
            player.play (2.5);

            const auto file = outputFolder / (std::string ("editor-") + shot.name + ".png");

            // The host window is grabbed, so each PNG covers the whole editorWidth by editorHeight
            // area.
            if (! writePng (display, window, file))
                return fail ("could not write " + file.string());

            std::cout << file.string() << "\n";
            ++written;
        }

        // Detached in the reverse order of attaching: removed first, then the frame cleared, both
        // before the frame goes out of scope.
        view->removed();
        view->setFrame (nullptr);
    }

    // Deactivated, then the instance released before the module its code was loaded from.
    plugin->setActive (false);
    plugin = nullptr;
    module = nullptr;

    XDestroyWindow (display, window);
    XCloseDisplay (display);
    // Exit status 0 only when every theme wrote its PNG.
    return written == (int) std::size (themeShots) ? 0 : 1;
}
