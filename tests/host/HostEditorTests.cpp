#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>

using namespace Steinberg;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // A plain top-level X11 window, as a host makes to hold a plug-in's view.
    struct HostWindow
    {
        HostWindow (::Display* d, int width, int height)
            : display (d),
              window (XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0,
                                           (unsigned int) width, (unsigned int) height, 0, 0, 0))
        {
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            XDestroyWindow (display, window);
            XSync (display, False);
        }

        // The windows the plug-in made inside ours, with their sizes.
        std::vector<ViewRect> childWindows() const
        {
            XSync (display, False);
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            std::vector<ViewRect> result;

            if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
            {
                for (unsigned int i = 0; i < count; ++i)
                {
                    XWindowAttributes attributes {};
                    XGetWindowAttributes (display, children[i], &attributes);
                    result.push_back ({ attributes.x, attributes.y, attributes.x + attributes.width, attributes.y + attributes.height });
                }

                XFree (children);
            }

            return result;
        }

        ::Display* display;
        ::Window window;
    };

    struct Size { int32 width, height; };

    Size sizeOf (const ViewRect& r) { return { r.getWidth(), r.getHeight() }; }
    bool operator== (Size a, Size b) { return a.width == b.width && a.height == b.height; }

    std::ostream& operator<< (std::ostream& os, Size s) { return os << s.width << " x " << s.height; }

    // Plays a tone through the plug-in on its own thread, switching tempo sync on
    // and off now and then, as host automation would, so the editor's listener is
    // notified on the audio thread while views open and close.
    class AudioThread
    {
    public:
        AudioThread (vst3host::PluginInstance& p, Vst::ParamID syncID)
            : plugin (p), sync (syncID), thread ([this] { run(); }) {}

        ~AudioThread()
        {
            stop = true;
            thread.join();
        }

        std::atomic<int> blocks { 0 };
        std::atomic<bool> outputFinite { true };

    private:
        void run()
        {
            vst3host::AudioBlock block (2, 2, blockSize);
            vst3host::ParameterChanges changes;
            double phase = 0.0;

            while (! stop)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.input (ch)[i] = (float) (0.5 * std::sin (phase + 0.05 * i));

                phase += 0.05 * blockSize;
                changes.clear();

                if (blocks % 16 == 0)
                    changes.add (sync, (blocks / 16) % 2 == 0 ? 1.0 : 0.0);

                plugin.process (block, &changes);

                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (block.output (0)[i]))
                        outputFinite = false;

                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate)));
            }
        }

        vst3host::PluginInstance& plugin;
        Vst::ParamID sync;
        std::atomic<bool> stop { false };
        std::thread thread;
    };
}

TEST (HostEditor, OpensScalesAndClosesRepeatedlyWhileAudioRuns)
{
    auto* display = vst3host::openDisplayAsHostsDo();
    ASSERT_NE (display, nullptr) << "needs an X display, e.g. under xvfb-run";

    std::string error;
    auto module = vst3host::Module::load (vst3host::builtBundlePath(), error);
    ASSERT_NE (module, nullptr) << error;
    auto plugin = vst3host::PluginInstance::create (*module, error);
    ASSERT_NE (plugin, nullptr) << error;

    std::optional<Vst::ParamID> syncID;

    for (const auto& p : plugin->parameters())
        if (p.title == "Sync")
            syncID = p.id;

    ASSERT_TRUE (syncID.has_value());
    ASSERT_EQ (plugin->setupProcessing (sampleRate, blockSize), kResultOk);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    {
        vst3host::PlugFrame frame;
        AudioThread audio (*plugin, *syncID);

        for (int round = 0; round < 4; ++round)
        {
            SCOPED_TRACE (round);
            HostWindow window (display, 1400, 900);

            auto view = plugin->createView (Vst::ViewType::kEditor);
            ASSERT_NE (view, nullptr);
            ASSERT_EQ (view->setFrame (&frame), kResultOk);
            ASSERT_EQ (view->attached (reinterpret_cast<void*> (window.window), kPlatformTypeX11EmbedWindowID), kResultTrue);
            frame.runFor (100);

            ViewRect rect;
            ASSERT_EQ (view->getSize (&rect), kResultTrue);
            EXPECT_EQ (sizeOf (rect), (Size { 680, 420 }));
            EXPECT_EQ (view->canResize(), kResultTrue);

            auto children = window.childWindows();
            ASSERT_EQ (children.size(), 1u);
            EXPECT_EQ (sizeOf (children[0]), (Size { 680, 420 }));

            // Each proposal goes through the host's usual check, then is applied.
            struct Proposal { Size proposed, settled; };

            for (auto p : { Proposal { { 1020, 630 }, { 1020, 630 } }, Proposal { { 700, 432 }, { 680, 420 } } })
            {
                SCOPED_TRACE (::testing::PrintToString (p.proposed));
                ViewRect proposed (0, 0, p.proposed.width, p.proposed.height);
                ASSERT_EQ (view->checkSizeConstraint (&proposed), kResultTrue);
                EXPECT_EQ (proposed.left, 0);
                EXPECT_EQ (proposed.top, 0);
                EXPECT_NEAR ((double) proposed.getWidth() / proposed.getHeight(), 680.0 / 420.0, 0.005);

                ASSERT_EQ (view->onSize (&proposed), kResultTrue);
                frame.runFor (60);

                ASSERT_EQ (view->getSize (&rect), kResultTrue);
                EXPECT_EQ (sizeOf (rect), p.settled);
            }

            EXPECT_EQ (view->removed(), kResultOk);
            frame.runFor (20);
            EXPECT_TRUE (window.childWindows().empty());

            EXPECT_EQ (view->setFrame (nullptr), kResultOk);
            view = nullptr;
            frame.runFor (20);

            // The framework's VST3 client queries the frame's run loop once on
            // attaching and once on removal and never releases either; nothing
            // else of the view may keep a reference.
            EXPECT_LE (frame.extraReferences(), 2u * (unsigned int) (round + 1));
        }

        EXPECT_GT (audio.blocks.load(), 0);
        EXPECT_TRUE (audio.outputFinite.load());
    }

    EXPECT_EQ (plugin->setActive (false), kResultOk);
    plugin = nullptr;
    module = nullptr;
    XCloseDisplay (display);
}
