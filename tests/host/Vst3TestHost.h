#pragma once

// A small VST3 host for tests: it loads a built .vst3 bundle the way a host does and
// drives the plug-in only through the VST3 interfaces, never through the plug-in's own code.
//
// Typical use:
//
//     std::string error;
//     auto module = vst3host::Module::load (vst3host::builtBundlePath(), error);
//     auto plugin = vst3host::PluginInstance::create (*module, error);
//     plugin->setupProcessing (48000.0, 512);
//     plugin->setActive (true);
//     vst3host::AudioBlock block (2, 2, 512);
//     plugin->process (block);
//
// Lifetime rules:
// - A Module must outlive every PluginInstance created from it, and every plug-in object
//   (view, stream reader) obtained through one. All share one process-wide HostApplication,
//   because the factory keeps the host context until the factory itself goes.
// - Other host-side objects (ComponentHandler, MemoryStream, ParameterChanges, PlugFrame)
//   are owned by C++ code, by value or unique pointer. Their reference counts are
//   kept for the plug-in's sake but never free them, so they must outlive the plug-in objects
//   that were handed them.
// - Plug-in objects are held in Steinberg::IPtr, which releases them.
//
// Threads: set up, tear down and handle views from one thread; process may run on another,
// as a host's audio thread does, between setActive (true) and setActive (false). On Linux the framework inside the plug-in runs its
// own message thread until a view is attached to a PlugFrame, whose run loop then takes over;
// pump it with PlugFrame::runFor.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct _XDisplay;   // Xlib's Display

namespace vst3host
{

//==============================================================================
/** The path of the bundle that the build made, passed in by the build description. */
std::string builtBundlePath();

/** Opens the X display as a host does before it shows a plug-in's view: with Xlib
    made thread-safe and an X error handler that lets the process go on. The framework
    inside a plug-in installs no handler of its own, and without a window manager (as
    under Xvfb) its view names window-manager atoms that don't exist. Returns null when
    there is no display.
*/
_XDisplay* openDisplayAsHostsDo();

/** Converts a VST3 UTF-16 text (zero-terminated) to UTF-8. */
std::string toUtf8 (const Steinberg::Vst::TChar* text);

//==============================================================================
/** Implements reference counting and queryInterface for a host-side object.
    The count never frees the object: its C++ owner does (see the lifetime rules above).
*/
template <typename... Interfaces>
class HostObject : public Interfaces...
{
public:
    HostObject() = default;
    virtual ~HostObject() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID targetIid, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;

        *obj = nullptr;

        if (Steinberg::FUnknownPrivate::iidEqual (targetIid, Steinberg::FUnknown::iid))
            *obj = static_cast<Steinberg::FUnknown*> (static_cast<First*> (this));
        else
            ((*obj == nullptr && Steinberg::FUnknownPrivate::iidEqual (targetIid, Interfaces::iid)
                  ? (void) (*obj = static_cast<Interfaces*> (this))
                  : (void) 0), ...);

        if (*obj == nullptr)
            return Steinberg::kNoInterface;

        addRef();
        return Steinberg::kResultOk;
    }

    Steinberg::uint32 PLUGIN_API addRef() override    { return ++refCount; }
    Steinberg::uint32 PLUGIN_API release() override   { return --refCount; }

    /** How many references the plug-in holds beyond the owner's own. */
    Steinberg::uint32 extraReferences() const noexcept { return refCount.load() - 1; }

private:
    using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    std::atomic<Steinberg::uint32> refCount { 1 };

    HostObject (const HostObject&) = delete;
    HostObject& operator= (const HostObject&) = delete;
};

//==============================================================================
/** The host context handed to the factory, the component and the controller. */
class HostApplication final : public HostObject<Steinberg::Vst::IHostApplication>
{
public:
    static constexpr const char* name = "Orvastine Test Host";

    /** The one context of this process, never destroyed. A module loaded twice hands out
        the same factory, which keeps the last context it was given, so no context may go
        before the process does.
    */
    static HostApplication& processWide();

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;

    /** Makes nothing: the parts of a plug-in that need host messages to find each other
        over IConnectionPoint will not connect, which the tests then show.
    */
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
};

//==============================================================================
/** Records what the edit controller reports to its host. */
class ComponentHandler final : public HostObject<Steinberg::Vst::IComponentHandler>
{
public:
    struct Edit
    {
        enum class Kind { begin, perform, end };

        Kind kind;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override;
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    std::vector<Edit> edits;
    std::vector<Steinberg::int32> restartFlags;
};

//==============================================================================
/** A growable in-memory stream, as hosts use for getState and setState. */
class MemoryStream final : public HostObject<Steinberg::IBStream>
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> initialData);

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    /** Everything written so far, independent of the position. */
    const std::vector<char>& data() const noexcept    { return bytes; }

    /** Moves back to the start, so that what was written can be read. */
    void rewind() noexcept                            { position = 0; }

private:
    std::vector<char> bytes;
    size_t position = 0;
};

//==============================================================================
/** Parameter changes for one block, one queue per parameter, as a host sends them. */
class ParameterChanges final : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    ParameterChanges();
    ~ParameterChanges() override;

    /** Appends a point to the queue of the given parameter, making the queue if needed. */
    void add (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalisedValue, Steinberg::int32 sampleOffset = 0);
    void clear();

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

private:
    class Queue;
    std::vector<std::unique_ptr<Queue>> queues;
};

//==============================================================================
/** The window frame a view is attached to, with the Linux run loop the view expects.

    The host's parent window itself is the caller's to make (an X11 window ID on Linux), on a
    display opened with openDisplayAsHostsDo(), whose error handler keeps Xlib's default one
    from ending the process over the requests the framework's view makes.

    Typical use: view->setFrame (&frame); view->attached ((void*) window,
    kPlatformTypeX11EmbedWindowID); frame.runFor (200); ... view->removed();
    view->setFrame (nullptr). The client keeps references to the run loop that it never
    gives back, which is harmless here because the count never frees the frame.
*/
class PlugFrame final : public HostObject<Steinberg::IPlugFrame, Steinberg::Linux::IRunLoop>
{
public:
    PlugFrame();
    ~PlugFrame() override;

    /** Dispatches the plug-in's file-descriptor events and timers for about this long,
        and the host's own posted messages. A plug-in handler that never returns keeps
        this from returning too, as it would stall a host's message thread.
    */
    void runFor (int milliseconds);

    /** Queues a message of the host's own, run by runFor at its next turn, after
        whatever plug-in handlers are ready then.
    */
    void post (std::function<void()> message);

    /** The time runFor has spent inside the plug-in's handlers so far. */
    std::chrono::nanoseconds timeInPlugIn() const noexcept   { return plugInTime; }

    /** The sizes the view asked for through resizeView, in order. */
    std::vector<Steinberg::ViewRect> resizeRequests;

    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView*, Steinberg::ViewRect*) override;

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler*, Steinberg::Linux::FileDescriptor) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler*) override;
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*, Steinberg::Linux::TimerInterval) override;
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override;

private:
    struct Handlers;
    std::unique_ptr<Handlers> handlers;
    std::vector<std::function<void()>> posted;
    std::chrono::nanoseconds plugInTime { 0 };
};

//==============================================================================
/** The loaded module: dlopen, ModuleEntry, GetPluginFactory; undone in reverse on destruction. */
class Module final
{
public:
    /** Loads <bundle>/Contents/x86_64-linux/<name>.so. Returns null and sets error on failure. */
    static std::unique_ptr<Module> load (const std::string& bundlePath, std::string& error);

    ~Module();

    Steinberg::IPluginFactory& factory() const noexcept   { return *pluginFactory; }
    Steinberg::IPtr<Steinberg::IPluginFactory2> factory2() const;
    Steinberg::IPtr<Steinberg::IPluginFactory3> factory3() const;

    /** An exported symbol of the module, or null. */
    void* findSymbol (const char* symbolName) const;

    /** Releases the factory and calls ModuleExit; returns what ModuleExit returned.
        The module stays mapped until destruction.
    */
    bool exit();

    /** The extended class information of the first class in the given category. */
    std::optional<Steinberg::PClassInfo2> findClass (const char* category) const;

    /** The host context of the factory and of every instance made from it. */
    HostApplication& host() noexcept                       { return HostApplication::processWide(); }

private:
    Module() = default;

    void* handle = nullptr;
    Steinberg::IPtr<Steinberg::IPluginFactory> pluginFactory;
    bool entered = false;

    Module (const Module&) = delete;
    Module& operator= (const Module&) = delete;
};

//==============================================================================
/** Channel buffers for one block: one main input bus and one main output bus. */
class AudioBlock final
{
public:
    AudioBlock (int numInputChannels, int numOutputChannels, int numSamples);

    int getNumSamples() const noexcept               { return numSamples; }
    int getNumInputChannels() const noexcept         { return (int) inputs.size(); }
    int getNumOutputChannels() const noexcept        { return (int) outputs.size(); }

    float* input (int channel)                       { return inputs[(size_t) channel].data(); }
    const float* output (int channel) const          { return outputs[(size_t) channel].data(); }
    float* output (int channel)                      { return outputs[(size_t) channel].data(); }

    /** Pointer tables in the form Steinberg::Vst::AudioBusBuffers wants. */
    float** inputPointers()                          { return inputTable.data(); }
    float** outputPointers()                         { return outputTable.data(); }

private:
    int numSamples;
    std::vector<std::vector<float>> inputs, outputs;
    std::vector<float*> inputTable, outputTable;
};

//==============================================================================
/** One host parameter as the edit controller describes it, with its texts in UTF-8. */
struct Parameter
{
    Steinberg::Vst::ParamID id;
    std::string title, shortTitle, units;
    Steinberg::int32 stepCount;
    Steinberg::Vst::ParamValue defaultNormalizedValue;
    Steinberg::Vst::UnitID unitId;
    Steinberg::int32 flags;
};

//==============================================================================
/** A component and its edit controller, made the way a host makes them:
    both initialised with the host context, the buses marked active by default switched on,
    the controller given the component handler,
    the two connected through IConnectionPoint, and the controller given the component's state.
*/
class PluginInstance final
{
public:
    /** Uses the module's "Audio Module Class" and the controller class it names. */
    static std::unique_ptr<PluginInstance> create (Module&, std::string& error);

    /** Stops processing, deactivates, disconnects and terminates both parts. */
    ~PluginInstance();

    Steinberg::Vst::IComponent& component() const noexcept        { return *pluginComponent; }
    Steinberg::Vst::IAudioProcessor& processor() const noexcept   { return *audioProcessor; }
    Steinberg::Vst::IEditController& controller() const noexcept  { return *editController; }
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> unitInfo() const;

    HostApplication& host() noexcept                              { return hostApplication; }
    ComponentHandler& componentHandler() noexcept                 { return handler; }

    std::vector<Parameter> parameters() const;

    Steinberg::tresult setBusArrangements (Steinberg::Vst::SpeakerArrangement input,
                                           Steinberg::Vst::SpeakerArrangement output);

    Steinberg::tresult setupProcessing (double sampleRate, Steinberg::int32 maxBlockSize,
                                        Steinberg::int32 symbolicSampleSize = Steinberg::Vst::kSample32);

    /** Also switches processing on or off, as hosts do around activation. */
    Steinberg::tresult setActive (bool shouldBeActive);

    /** Processes one 32-bit block in real-time mode; changes and context may be null. */
    Steinberg::tresult process (AudioBlock&,
                                Steinberg::Vst::IParameterChanges* changes = nullptr,
                                Steinberg::Vst::ProcessContext* context = nullptr);

    /** The bytes the component writes as its state. */
    std::vector<char> getState();

    /** Restores the component's state and hands it to the controller, as a host does on load. */
    Steinberg::tresult setState (const std::vector<char>& state);

    Steinberg::IPtr<Steinberg::IPlugView> createView (Steinberg::FIDString viewType);

private:
    explicit PluginInstance (HostApplication& hostToUse) : hostApplication (hostToUse) {}

    // Declared first, so that they outlive the plug-in objects that hold them.
    HostApplication& hostApplication;
    ComponentHandler handler;

    Steinberg::IPtr<Steinberg::Vst::IComponent> pluginComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> audioProcessor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> editController;
    bool connected = false, active = false;

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;
};

} // namespace vst3host
