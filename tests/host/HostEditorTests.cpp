#include "../Watchdog.h"
#include "Vst3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <thread>

// Last: Xlib's macros (None, Bool, Status) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>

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
            // Kept off screen as well, so that the view's pixels can be read even
            // where another window (another test's, say) covers it.
            XCompositeRedirectWindow (display, window, CompositeRedirectAutomatic);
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

        // The pixels of an area of the window, the plug-in's view included, row by
        // row; empty when they cannot be read.
        std::vector<unsigned long> pixels (int x, int y, int width, int height) const
        {
            XSync (display, False);
            const auto contents = XCompositeNameWindowPixmap (display, window);
            std::vector<unsigned long> result;

            if (auto* image = XGetImage (display, contents, x, y, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap))
            {
                for (int row = 0; row < height; ++row)
                    for (int column = 0; column < width; ++column)
                        result.push_back (XGetPixel (image, column, row));

                XDestroyImage (image);
            }

            XFreePixmap (display, contents);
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

    // Plays a tone through the plug-in on the host's own thread, serving the view's
    // events and timers between blocks, as a host that runs both on one thread does.
    class Player
    {
    public:
        Player (vst3host::PluginInstance& p, vst3host::PlugFrame& f) : plugin (p), frame (f) {}

        // The changes, if any, go with the first block.
        void play (int milliseconds, Vst::IParameterChanges* changes = nullptr)
        {
            const auto blockMs = (int) (1000.0 * blockSize / sampleRate);

            for (int elapsed = 0; elapsed < milliseconds; elapsed += blockMs)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        block.input (ch)[i] = (float) (0.5 * std::sin (0.05 * (double) (sample + i)));

                sample += blockSize;
                plugin.process (block, changes);
                changes = nullptr;

                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (block.output (0)[i]))
                        outputFinite = false;

                frame.runFor (blockMs);
            }
        }

        bool outputFinite = true;

    private:
        vst3host::PluginInstance& plugin;
        vst3host::PlugFrame& frame;
        vst3host::AudioBlock block { 2, 2, blockSize };
        long sample = 0;
    };

    // An X display, the loaded bundle and an instance of the plug-in, as a host
    // holds them while it shows the plug-in's view.
    class HostEditor : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            display = vst3host::openDisplayAsHostsDo();
            ASSERT_NE (display, nullptr) << "needs an X display, e.g. under xvfb-run";

            std::string error;
            module = vst3host::Module::load (vst3host::builtBundlePath(), error);
            ASSERT_NE (module, nullptr) << error;
            plugin = vst3host::PluginInstance::create (*module, error);
            ASSERT_NE (plugin, nullptr) << error;
        }

        void TearDown() override
        {
            plugin = nullptr;
            module = nullptr;

            if (display != nullptr)
                XCloseDisplay (display);
        }

        ::Display* display = nullptr;
        std::unique_ptr<vst3host::Module> module;
        std::unique_ptr<vst3host::PluginInstance> plugin;
    };
}

TEST_F (HostEditor, OpensScalesAndClosesRepeatedlyWhileAudioRuns)
{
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
}

// A host may send NaN for any parameter, through the edit controller or with a
// process call, while the editor is open and audio runs.
TEST_F (HostEditor, ValuesThatAreNotNumbersChangeNoParameterAndLeaveTheEditorRunning)
{
    using Clock = std::chrono::steady_clock;
    // Far from every default, so a value that fell back to one would show.
    const std::map<std::string, double> moved {
        { "Time", 0.8 }, { "Feedback", 0.25 }, { "Sync", 1.0 }, { "Division", 4.0 / 18.0 }, { "Tone", 0.2 }, { "Mix", 0.75 },
    };

    vst3host::ParameterChanges moves, notNumbers;
    const auto notANumber = std::numeric_limits<double>::quiet_NaN();

    for (const auto& p : plugin->parameters())
    {
        if (moved.count (p.title) != 0)
        {
            moves.add (p.id, moved.at (p.title));
            notNumbers.add (p.id, notANumber);
        }
    }

    ASSERT_EQ (notNumbers.getParameterCount(), 6);
    ASSERT_EQ (plugin->setupProcessing (sampleRate, blockSize), kResultOk);
    ASSERT_EQ (plugin->setActive (true), kResultOk);

    {
        vst3host::PlugFrame frame;
        HostWindow window (display, 680, 420);
        auto view = plugin->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        ASSERT_EQ (view->setFrame (&frame), kResultOk);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (window.window), kPlatformTypeX11EmbedWindowID), kResultTrue);

        Player player (*plugin, frame);
        player.play (300, &moves);
        const auto before = plugin->getState();
        const Watchdog watchdog (std::chrono::seconds (20), "the host's thread");

        // The framework's edit controller keeps the number it was sent as its own
        // cached value, so getParamNormalized gives NaN back from here on; what the
        // processor holds shows in the state the component saves.
        for (Steinberg::int32 i = 0; i < notNumbers.getParameterCount(); ++i)
            plugin->controller().setParamNormalized (notNumbers.getParameterData (i)->getParameterId(), notANumber);

        EXPECT_TRUE (plugin->getState() == before) << "after NaN through the edit controller";
        player.play (50);

        player.play (50, &notNumbers);
        EXPECT_TRUE (plugin->getState() == before) << "after NaN with a process call";

        // A message of the host's own, posted now, runs at the next turn of its loop.
        const auto posted = Clock::now();
        std::optional<Clock::time_point> ran;
        frame.post ([&ran] { ran = Clock::now(); });
        player.play (100);
        ASSERT_TRUE (ran.has_value());
        EXPECT_LT (*ran - posted, std::chrono::milliseconds (50));

        // The plug-in takes a share of the thread for its displays, and they move.
        const struct { const char* name; int x, y, width, height; } displays[] {
            { "waterfall", 192, 68, 470, 162 }, { "circuit", 392, 244, 270, 60 }
        };

        std::vector<std::vector<unsigned long>> shown;

        for (const auto& d : displays)
        {
            shown.push_back (window.pixels (d.x, d.y, d.width, d.height));
            ASSERT_FALSE (shown.back().empty()) << d.name;
        }

        const auto plugInTimeBefore = frame.timeInPlugIn();
        const auto start = Clock::now();
        player.play (500);
        const auto share = (double) (frame.timeInPlugIn() - plugInTimeBefore).count()
                         / (double) std::chrono::duration_cast<std::chrono::nanoseconds> (Clock::now() - start).count();
        EXPECT_LT (share, 0.5);

        for (size_t i = 0; i < std::size (displays); ++i)
        {
            const auto& d = displays[i];
            EXPECT_FALSE (window.pixels (d.x, d.y, d.width, d.height) == shown[i]) << d.name << " did not move";
        }

        EXPECT_TRUE (player.outputFinite);
        EXPECT_EQ (view->removed(), kResultOk);
        EXPECT_EQ (view->setFrame (nullptr), kResultOk);
        view = nullptr;
        frame.runFor (20);
    }

    EXPECT_EQ (plugin->setActive (false), kResultOk);
}
