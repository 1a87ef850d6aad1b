/*
 * Implements an in-process host for the tests. Module loads a bundle's shared library and its
 * factory, and PluginInstance creates the component and edit controller from that factory,
 * connects them, and drives state and audio. The small host objects stand in for what a host hands
 * a plug-in: an application context, a component handler that records edits, a byte stream,
 * parameter change queues and a frame that runs file-descriptor handlers, timers and posted
 * messages. Tests pass audio in an AudioBlock and parameter moves in ParameterChanges to process,
 * while state moves as byte vectors wrapped in a MemoryStream.
 */
#include "Vst3TestHost.h"

#include "pluginterfaces/vst/ivstmessage.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

using namespace Steinberg;

namespace vst3host
{

//==============================================================================
std::string builtBundlePath()
{
    return ORV_VST3_BUNDLE_PATH;
}

namespace
{
    // Returning 0 lets the program go on after an X protocol error, where Xlib's default handler
    // would end it.
    int ignoreXError (::Display*, XErrorEvent*) { return 0; }
}

_XDisplay* openDisplayAsHostsDo()
{
    // XInitThreads must come before any other Xlib call for the display to be usable from several
    // threads; XOpenDisplay returns null when no display is reachable.
    XInitThreads();
    XSetErrorHandler (ignoreXError);
    return XOpenDisplay (nullptr);
}

// Converts null-terminated UTF-16 to UTF-8; a null pointer gives an empty string.
std::string toUtf8 (const Vst::TChar* text)
{
    std::string result;

    for (; text != nullptr && *text != 0; ++text)
    {
        auto c = (uint32) (uint16) *text;

        // Joins a high surrogate with the low one after it; D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. A lone high surrogate fails the check and is encoded as a three-byte
        // value, and a terminator in text[1] also fails it, so the loop never reads past the end.
        if (c >= 0xd800 && c < 0xdc00 && text[1] >= 0xdc00 && text[1] < 0xe000)
            c = 0x10000 + ((c - 0xd800) << 10) + ((uint32) (uint16) *++text - 0xdc00);

        // The number of bytes follows the code point; U+00E9 is below 0x800 and becomes C3 A9.
        if (c < 0x80)
        {
            result += (char) c;
        }
        else if (c < 0x800)
        {
            result += (char) (0xc0 | (c >> 6));
            result += (char) (0x80 | (c & 0x3f));
        }
        else if (c < 0x10000)
        {
            result += (char) (0xe0 | (c >> 12));
            result += (char) (0x80 | ((c >> 6) & 0x3f));
            result += (char) (0x80 | (c & 0x3f));
        }
        else
        {
            result += (char) (0xf0 | (c >> 18));
            result += (char) (0x80 | ((c >> 12) & 0x3f));
            result += (char) (0x80 | ((c >> 6) & 0x3f));
            result += (char) (0x80 | (c & 0x3f));
        }
    }

    return result;
}

//==============================================================================
HostApplication& HostApplication::processWide()
{
    // Deliberately never deleted: a factory may still hold it while statics are destroyed.
    static auto* context = new HostApplication();
    return *context;
}

// Copies at most 127 characters one by one and always writes the terminating zero within the
// 128-entry buffer.
tresult PLUGIN_API HostApplication::getName (Vst::String128 result)
{
    size_t i = 0;

    for (; name[i] != 0 && i < 127; ++i)
        result[i] = (Vst::TChar) name[i];

    result[i] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
{
    // The host makes no objects, and it clears the out pointer so that a caller never reads an
    // uninitialised value.
    if (obj != nullptr)
        *obj = nullptr;

    return kNotImplemented;
}

//==============================================================================
tresult PLUGIN_API ComponentHandler::beginEdit (Vst::ParamID id)
{
    // Edits are kept in call order so tests can check the begin, perform and end sequence for each
    // parameter.
    edits.push_back ({ Edit::Kind::begin, id, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    edits.push_back ({ Edit::Kind::perform, id, value });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::endEdit (Vst::ParamID id)
{
    edits.push_back ({ Edit::Kind::end, id, 0.0 });
    return kResultOk;
}

tresult PLUGIN_API ComponentHandler::restartComponent (int32 flags)
{
    // Each restart request is kept, flags included, in the order it arrived.
    restartFlags.push_back (flags);
    return kResultOk;
}

//==============================================================================
MemoryStream::MemoryStream (std::vector<char> initialData)
    : bytes (std::move (initialData))
{
}

// Reads up to the end and reports how much it copied. With 10 bytes at position 8, asking for 5
// copies 2; past the end it copies 0 and still returns kResultOk.
tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;

    const auto available = position < bytes.size() ? bytes.size() - position : 0;
    const auto count = std::min ((size_t) numBytes, available);

    if (count > 0)
        std::memcpy (buffer, bytes.data() + position, count);

    position += count;

    if (numBytesRead != nullptr)
        *numBytesRead = (int32) count;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;

    const auto count = (size_t) numBytes;

    // Growing the vector fills any gap left by seeking past the end with zeros before the new
    // bytes are copied.
    if (position + count > bytes.size())
        bytes.resize (position + count);

    if (count > 0)
        std::memcpy (bytes.data() + position, buffer, count);

    position += count;

    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;

    return kResultOk;
}

// Example: kIBSeekEnd with pos -4 on 10 bytes moves to 6. A target before the start returns
// kResultFalse and leaves the position unchanged.
tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    int64 base = 0;

    switch (mode)
    {
        case kIBSeekSet: base = 0; break;
        case kIBSeekCur: base = (int64) position; break;
        case kIBSeekEnd: base = (int64) bytes.size(); break;
        default: return kInvalidArgument;
    }

    if (base + pos < 0)
        return kResultFalse;

    // Seeking past the end is allowed, as in a file; a later write fills the gap with zeros.
    position = (size_t) (base + pos);

    if (result != nullptr)
        *result = (int64) position;

    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    // Null is rejected because the only result goes through the pointer.
    if (pos == nullptr)
        return kInvalidArgument;

    *pos = (int64) position;
    return kResultOk;
}

//==============================================================================
class ParameterChanges::Queue final : public HostObject<Vst::IParamValueQueue>
{
public:
    explicit Queue (Vst::ParamID idToUse) : id (idToUse) {}

    Vst::ParamID PLUGIN_API getParameterId() override   { return id; }
    int32 PLUGIN_API getPointCount() override           { return (int32) points.size(); }

    // Points are kept in the order they were added, with no sorting or merging by sample offset.
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= getPointCount())
            return kInvalidArgument;

        sampleOffset = points[(size_t) index].first;
        value = points[(size_t) index].second;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        // Each new point's index is its position in the list, and adding never fails.
        index = (int32) points.size();
        points.emplace_back (sampleOffset, value);
        return kResultOk;
    }

private:
    Vst::ParamID id;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

ParameterChanges::ParameterChanges() = default;
ParameterChanges::~ParameterChanges() = default;

// A second add for the same id adds another point to that id's queue; the queue and point indices
// are not used.
void ParameterChanges::add (Vst::ParamID id, Vst::ParamValue normalisedValue, int32 sampleOffset)
{
    int32 index = 0;
    int32 pointIndex = 0;
    addParameterData (id, index)->addPoint (sampleOffset, normalisedValue, pointIndex);
}

void ParameterChanges::clear()
{
    // Any pointer handed out by getParameterData is no longer valid after this.
    queues.clear();
}

int32 PLUGIN_API ParameterChanges::getParameterCount()
{
    return (int32) queues.size();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;

    return queues[(size_t) index].get();
}

// Searches the queues linearly, so queues keep the order in which their ids were first added, and
// each id has at most one queue.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->getParameterId() == id)
        {
            index = (int32) i;
            return queues[i].get();
        }
    }

    index = (int32) queues.size();
    queues.push_back (std::make_unique<Queue> (id));
    return queues.back().get();
}

//==============================================================================
struct PlugFrame::Handlers
{
    // The IPtr members keep every registered handler alive until it is unregistered.
    struct FdHandler
    {
        IPtr<Linux::IEventHandler> handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        IPtr<Linux::ITimerHandler> handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    std::vector<FdHandler> fds;
    std::vector<Timer> timers;
};

PlugFrame::PlugFrame() : handlers (std::make_unique<Handlers>()) {}
PlugFrame::~PlugFrame() = default;

tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
{
    if (view == nullptr || newSize == nullptr)
        return kInvalidArgument;

    // Records the request, then grants it at once by passing the same rectangle to onSize and
    // returning the view's answer.
    resizeRequests.push_back (*newSize);

    // A host grants the size by resizing its window and then telling the view.
    return view->onSize (newSize);
}

tresult PLUGIN_API PlugFrame::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (handler == nullptr)
        return kInvalidArgument;

    // Registering the same handler twice gives two entries; unregistering removes every entry for
    // it.
    handlers->fds.push_back ({ IPtr<Linux::IEventHandler> (handler), fd });
    return kResultTrue;
}

tresult PLUGIN_API PlugFrame::unregisterEventHandler (Linux::IEventHandler* handler)
{
    auto& fds = handlers->fds;
    fds.erase (std::remove_if (fds.begin(), fds.end(), [handler] (const auto& h) { return h.handler.get() == handler; }),
               fds.end());
    return kResultTrue;
}

tresult PLUGIN_API PlugFrame::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    // A zero interval is rejected; the first call is due one interval after registration.
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;

    const auto interval = std::chrono::milliseconds (milliseconds);
    handlers->timers.push_back ({ IPtr<Linux::ITimerHandler> (handler), interval, std::chrono::steady_clock::now() + interval });
    return kResultTrue;
}

tresult PLUGIN_API PlugFrame::unregisterTimer (Linux::ITimerHandler* handler)
{
    auto& timers = handlers->timers;
    timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler.get() == handler; }),
                  timers.end());
    return kResultTrue;
}

// Each turn polls the registered descriptors for at most 1 ms, calls the handlers whose
// descriptors are ready, runs the timers that are due, and then runs the messages that were posted
// before the turn began.
void PlugFrame::runFor (int milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds (milliseconds);

    for (auto now = Clock::now(); now < end; now = Clock::now())
    {
        std::vector<pollfd> polled;

        for (const auto& h : handlers->fds)
            polled.push_back ({ h.fd, POLLIN, 0 });

        ::poll (polled.data(), (nfds_t) polled.size(), 1);

        // Handlers may unregister themselves or others while they run, so work on copies.
        const auto fdHandlers = handlers->fds;

        const auto plugInStart = Clock::now();

        // polled and fdHandlers are both built from handlers->fds before any handler runs, so
        // index i refers to the same entry in each.
        for (size_t i = 0; i < polled.size() && i < fdHandlers.size(); ++i)
            if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
                fdHandlers[i].handler->onFDIsSet (fdHandlers[i].fd);

        const auto timers = handlers->timers;

        for (const auto& t : timers)
        {
            if (Clock::now() < t.due)
                continue;

            // Sets the next due time from now before calling the timer. A timer checked 25 ms late
            // with a 10 ms interval fires once and is due again 10 ms later, with no catching up.
            for (auto& live : handlers->timers)
                if (live.handler == t.handler)
                    live.due = Clock::now() + live.interval;

            t.handler->onTimer();
        }

        // plugInTime counts only the time spent in descriptor handlers and timers, not in poll or
        // in posted messages.
        plugInTime += Clock::now() - plugInStart;

        // A message may post another, which waits for the next turn.
        auto messages = std::move (posted);
        // A moved-from vector is valid but its contents are unspecified; clearing it makes sure
        // that messages posted during this turn start from an empty list.
        posted.clear();

        for (auto& message : messages)
            message();
    }
}

void PlugFrame::post (std::function<void()> message)
{
    posted.push_back (std::move (message));
}

//==============================================================================
std::unique_ptr<Module> Module::load (const std::string& bundlePath, std::string& error)
{
    // Derives the library name from the last path element: "/tmp/Name.vst3" becomes Name, and the
    // library is looked for at "/tmp/Name.vst3/Contents/x86_64-linux/Name.so".
    auto name = bundlePath;

    while (! name.empty() && name.back() == '/')
        name.pop_back();

    name = name.substr (name.find_last_of ('/') + 1);

    // Cuts from the last ".vst3" onwards.
    if (const auto dot = name.rfind (".vst3"); dot != std::string::npos)
        name.erase (dot);

    const auto libraryPath = bundlePath + "/Contents/x86_64-linux/" + name + ".so";

    std::unique_ptr<Module> module (new Module());
    // RTLD_NOW resolves every symbol now, so unresolved ones fail here, and RTLD_LOCAL keeps the
    // library's symbols out of later lookups by other libraries.
    module->handle = ::dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (module->handle == nullptr)
    {
        error = "dlopen failed: " + std::string (::dlerror());
        // Returning empty destroys the module; it was never entered, so only dlclose runs.
        return {};
    }

    using EntryFunction = bool (*) (void*);
    using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();

    const auto moduleEntry = reinterpret_cast<EntryFunction> (module->findSymbol ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<FactoryFunction> (module->findSymbol ("GetPluginFactory"));

    if (moduleEntry == nullptr || getFactory == nullptr)
    {
        error = "the module lacks ModuleEntry or GetPluginFactory";
        return {};
    }

    // entered is set only after ModuleEntry succeeds, so exit calls ModuleExit only to match a
    // successful entry.
    if (! moduleEntry (module->handle))
    {
        error = "ModuleEntry returned false";
        return {};
    }

    module->entered = true;
    // adopt takes over the reference that GetPluginFactory returns without adding another one.
    module->pluginFactory = IPtr<IPluginFactory>::adopt (getFactory());

    if (module->pluginFactory == nullptr)
    {
        error = "GetPluginFactory returned null";
        return {};
    }

    // The factory keeps the context, so the module owns it rather than any one instance.
    if (auto f3 = module->factory3())
        f3->setHostContext (&module->host());

    return module;
}

Module::~Module()
{
    // ModuleExit and the release of the factory run code inside the library, so both must happen
    // before dlclose.
    exit();

    if (handle != nullptr)
        ::dlclose (handle);
}

IPtr<IPluginFactory2> Module::factory2() const
{
    // Each of these is null when the factory does not support that interface.
    return FUnknownPtr<IPluginFactory2> (pluginFactory);
}

IPtr<IPluginFactory3> Module::factory3() const
{
    return FUnknownPtr<IPluginFactory3> (pluginFactory);
}

void* Module::findSymbol (const char* symbolName) const
{
    return handle != nullptr ? ::dlsym (handle, symbolName) : nullptr;
}

bool Module::exit()
{
    // The factory is released before ModuleExit on every call. Only the first call after a
    // successful entry reaches ModuleExit; later calls return false, as does a missing or failing
    // ModuleExit.
    pluginFactory = nullptr;

    if (! entered)
        return false;

    entered = false;

    using ExitFunction = bool (*)();
    const auto moduleExit = reinterpret_cast<ExitFunction> (findSymbol ("ModuleExit"));
    return moduleExit != nullptr && moduleExit();
}

// Returns the first class whose category matches exactly, and nothing when the factory lacks
// IPluginFactory2.
std::optional<PClassInfo2> Module::findClass (const char* category) const
{
    if (auto f2 = factory2())
    {
        for (int32 i = 0; i < f2->countClasses(); ++i)
        {
            PClassInfo2 info {};

            if (f2->getClassInfo2 (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
                return info;
        }
    }

    return std::nullopt;
}

//==============================================================================
AudioBlock::AudioBlock (int numInputChannels, int numOutputChannels, int numSamplesToUse)
    : numSamples (numSamplesToUse),
      inputs ((size_t) numInputChannels, std::vector<float> ((size_t) numSamplesToUse, 0.0f)),
      outputs ((size_t) numOutputChannels, std::vector<float> ((size_t) numSamplesToUse, 0.0f))
{
    // The channel vectors are filled before the pointer tables are built and are never resized
    // afterwards, so the pointers handed to process stay valid.
    for (auto& channel : inputs)
        inputTable.push_back (channel.data());

    for (auto& channel : outputs)
        outputTable.push_back (channel.data());
}

//==============================================================================
namespace
{
    // Makes an instance of a class from the factory and initialises it with the host
    // context, as a host does for the component and for the edit controller alike.
    template <typename Interface>
    IPtr<Interface> createInitialised (IPluginFactory& factory, const TUID classId, FUnknown& context,
                                       const std::string& what, std::string& error)
    {
        void* object = nullptr;

        if (factory.createInstance (classId, Interface::iid, &object) != kResultOk || object == nullptr)
        {
            error = "the factory made no " + what;
            return {};
        }

        // adopt keeps the reference that createInstance returned; if initialize fails, dropping
        // the IPtr releases the object.
        auto instance = IPtr<Interface>::adopt (static_cast<Interface*> (object));

        if (instance->initialize (&context) != kResultOk)
        {
            error = "the " + what + " refused to initialise";
            return {};
        }

        return instance;
    }
}

// The order is: component, its processor interface, default buses, the controller (the same object
// or a separate one, then connected), the handler, and finally the component's state passed to the
// controller. Any failure returns null, and the destructor cleans up whatever was already built.
std::unique_ptr<PluginInstance> PluginInstance::create (Module& module, std::string& error)
{
    const auto componentClass = module.findClass (kVstAudioEffectClass);

    if (! componentClass)
    {
        error = "no audio module class";
        return {};
    }

    std::unique_ptr<PluginInstance> instance (new PluginInstance (module.host()));
    auto& factory = module.factory();

    instance->pluginComponent = createInitialised<Vst::IComponent> (factory, componentClass->cid, instance->hostApplication,
                                                                    "component", error);

    if (instance->pluginComponent == nullptr)
        return {};

    instance->audioProcessor = FUnknownPtr<Vst::IAudioProcessor> (instance->pluginComponent);

    if (instance->audioProcessor == nullptr)
    {
        error = "the component has no IAudioProcessor";
        return {};
    }

    // Hosts switch on the buses the plug-in marks as active by default; the framework's
    // client passes no audio through a bus the host left off.
    for (const auto mediaType : { Vst::kAudio, Vst::kEvent })
    {
        for (const auto direction : { Vst::kInput, Vst::kOutput })
        {
            // Each bus is asked for separately, and buses whose info cannot be read stay as the
            // plug-in left them.
            for (int32 bus = 0; bus < instance->pluginComponent->getBusCount (mediaType, direction); ++bus)
            {
                Vst::BusInfo info {};

                if (instance->pluginComponent->getBusInfo (mediaType, direction, bus, info) == kResultOk
                    && (info.flags & Vst::BusInfo::kDefaultActive) != 0)
                    instance->pluginComponent->activateBus (mediaType, direction, bus, true);
            }
        }
    }

    // A single-component plug-in implements the controller on the component itself.
    instance->editController = FUnknownPtr<Vst::IEditController> (instance->pluginComponent);

    if (instance->editController == nullptr)
    {
        TUID controllerId {};

        // A separate controller is made from the class ID that the component names.
        if (instance->pluginComponent->getControllerClassId (controllerId) != kResultOk)
        {
            error = "the component names no edit controller";
            return {};
        }

        instance->editController = createInitialised<Vst::IEditController> (factory, controllerId, instance->hostApplication,
                                                                             "edit controller", error);

        if (instance->editController == nullptr)
            return {};

        FUnknownPtr<Vst::IConnectionPoint> componentPoint (instance->pluginComponent);
        FUnknownPtr<Vst::IConnectionPoint> controllerPoint (instance->editController);

        // The link is made in both directions, and connected tells the destructor to undo it.
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
            instance->connected = true;
        }
    }

    instance->editController->setComponentHandler (&instance->handler);

    // The controller starts from the component's current state, so the values it shows match what
    // the processor holds.
    MemoryStream state (instance->getState());
    instance->editController->setComponentState (&state);

    return instance;
}

PluginInstance::~PluginInstance()
{
    // Teardown runs in reverse: stop processing, disconnect, detach the handler, terminate the
    // controller only when it is a separate object (a single-component plug-in is terminated once,
    // through the component), then the component, then release the references.
    if (active)
        setActive (false);

    if (connected)
    {
        FUnknownPtr<Vst::IConnectionPoint> componentPoint (pluginComponent);
        FUnknownPtr<Vst::IConnectionPoint> controllerPoint (editController);
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }

    const auto separateController = editController != nullptr
                                 && FUnknownPtr<Vst::IEditController> (pluginComponent) == nullptr;

    if (editController != nullptr)
    {
        editController->setComponentHandler (nullptr);

        if (separateController)
            editController->terminate();
    }

    if (pluginComponent != nullptr)
        pluginComponent->terminate();

    editController = nullptr;
    audioProcessor = nullptr;
    pluginComponent = nullptr;
}

IPtr<Vst::IUnitInfo> PluginInstance::unitInfo() const
{
    return FUnknownPtr<Vst::IUnitInfo> (editController);
}

std::vector<Parameter> PluginInstance::parameters() const
{
    std::vector<Parameter> result;

    // Indices whose info cannot be read are skipped, so the list can be shorter than
    // getParameterCount.
    for (int32 i = 0; i < editController->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (editController->getParameterInfo (i, info) == kResultOk)
            result.push_back ({ info.id, toUtf8 (info.title), toUtf8 (info.shortTitle), toUtf8 (info.units),
                                info.stepCount, info.defaultNormalizedValue, info.unitId, info.flags });
    }

    return result;
}

tresult PluginInstance::setBusArrangements (Vst::SpeakerArrangement input, Vst::SpeakerArrangement output)
{
    // Passes exactly one input and one output bus arrangement.
    return audioProcessor->setBusArrangements (&input, 1, &output, 1);
}

tresult PluginInstance::setupProcessing (double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize)
{
    // The setup fields are processing mode, sample size, maximum block size and sample rate, in
    // that order.
    Vst::ProcessSetup setup { Vst::kRealtime, symbolicSampleSize, maxBlockSize, sampleRate };
    return audioProcessor->setupProcessing (setup);
}

tresult PluginInstance::setActive (bool shouldBeActive)
{
    // Processing is stopped before deactivating and started only after activation succeeds, and
    // active changes only when the component accepts the change.
    if (! shouldBeActive && active)
        audioProcessor->setProcessing (false);

    const auto result = pluginComponent->setActive (shouldBeActive);

    if (result == kResultOk && shouldBeActive)
        audioProcessor->setProcessing (true);

    if (result == kResultOk)
        active = shouldBeActive;

    return result;
}

tresult PluginInstance::process (AudioBlock& block, Vst::IParameterChanges* changes, Vst::ProcessContext* context)
{
    // One 32-bit bus each way with no event lists; changes and context may be null.
    Vst::AudioBusBuffers input {};
    input.numChannels = block.getNumInputChannels();
    input.channelBuffers32 = block.inputPointers();

    Vst::AudioBusBuffers output {};
    output.numChannels = block.getNumOutputChannels();
    output.channelBuffers32 = block.outputPointers();

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = block.getNumSamples();
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = changes;
    data.processContext = context;

    return audioProcessor->process (data);
}

std::vector<char> PluginInstance::getState()
{
    MemoryStream stream;
    // The result of getState is not checked; whatever bytes were written are returned, which may
    // be none.
    pluginComponent->getState (&stream);
    return stream.data();
}

tresult PluginInstance::setState (const std::vector<char>& state)
{
    MemoryStream stream (state);
    const auto result = pluginComponent->setState (&stream);

    // The controller sees the state only if the component accepted it, and rewinding lets it read
    // the same bytes from the start; the controller's result is not returned.
    if (result == kResultOk)
    {
        stream.rewind();
        editController->setComponentState (&stream);
    }

    return result;
}

IPtr<IPlugView> PluginInstance::createView (FIDString viewType)
{
    // adopt takes over the reference that createView returns; a null view gives an empty IPtr.
    return IPtr<IPlugView>::adopt (editController->createView (viewType));
}

} // namespace vst3host
