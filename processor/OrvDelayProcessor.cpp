/*
 * The constructor sets up stereo input and output buses and builds the parameter state from
 * createParameterLayout. It then puts one value guard on each parameter and keeps pointers to the
 * raw values, which prepareToPlay and processBlock read. Every other method here is a fixed answer
 * to the host: no MIDI, one empty program, a constant tail, and mono or stereo layouts only.
 */
#include "OrvDelayProcessor.h"

// apvts is declared before valueGuards, so its parameters already exist when each guard looks one
// up by ID.
OrvDelayProcessor::OrvDelayProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, juce::Identifier ("PARAMS"), createParameterLayout()),
      valueGuards {{ ParameterValueGuard (*apvts.getParameter ("time")),
                     ParameterValueGuard (*apvts.getParameter ("feedback")),
                     ParameterValueGuard (*apvts.getParameter ("sync")),
                     ParameterValueGuard (*apvts.getParameter ("division")),
                     ParameterValueGuard (*apvts.getParameter ("tone")),
                     ParameterValueGuard (*apvts.getParameter ("mix")) }}
{
    // Each ID must match one in createParameterLayout, since an unknown ID gives nullptr and the
    // audio path loads from these pointers directly.
    timeParam = apvts.getRawParameterValue ("time");
    feedbackParam = apvts.getRawParameterValue ("feedback");
    toneParam = apvts.getRawParameterValue ("tone");
    mixParam = apvts.getRawParameterValue ("mix");
    syncParam = apvts.getRawParameterValue ("sync");
    divisionParam = apvts.getRawParameterValue ("division");
}

OrvDelayProcessor::~OrvDelayProcessor() = default;

const juce::String OrvDelayProcessor::getName() const { return "Orvastine"; }

void OrvDelayProcessor::releaseResources() {}

// The tail is a fixed promise to the host, not a function of the current settings.
double OrvDelayProcessor::getTailLengthSeconds() const { return 4.0; }

// The processor has no MIDI input and produces no MIDI output.
bool OrvDelayProcessor::acceptsMidi() const { return false; }
bool OrvDelayProcessor::producesMidi() const { return false; }

bool OrvDelayProcessor::hasEditor() const { return true; }

// There is a single program with no name, and the program calls do nothing.
int OrvDelayProcessor::getNumPrograms() { return 1; }
int OrvDelayProcessor::getCurrentProgram() { return 0; }
void OrvDelayProcessor::setCurrentProgram (int) {}
const juce::String OrvDelayProcessor::getProgramName (int) { return {}; }
void OrvDelayProcessor::changeProgramName (int, const juce::String&) {}

// Mono or stereo, the same on both sides; judged by the main buses alone.
bool OrvDelayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // For example, mono in with mono out passes, stereo in with mono out fails on the last check,
    // and a surround output fails here.
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

// The plug-in wrapper calls this factory and takes ownership of the returned processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new OrvDelayProcessor();
}
