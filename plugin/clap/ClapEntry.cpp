// Zumbelo as a CLAP plug-in: the entry point a CLAP host looks for, and the factory of this
// file's edition. JUCE 7 has no CLAP wrapper; the CLAP API is the C ABI of the headers Debian's
// dpf-source installs, and each instance wraps the processor the other formats wrap (ClapInstance).

#include "ClapInstance.h"

#include <clap/entry.h>
#include <clap/plugin-factory.h>
#include <clap/plugin-features.h>

#include <cstring>

#ifndef ZUMBELO_MULTI_OUTPUT
 #define ZUMBELO_MULTI_OUTPUT 0
#endif

namespace
{
const char* features[] { CLAP_PLUGIN_FEATURE_INSTRUMENT, CLAP_PLUGIN_FEATURE_DRUM_MACHINE, CLAP_PLUGIN_FEATURE_SAMPLER,
                         CLAP_PLUGIN_FEATURE_STEREO, nullptr };

/** The two editions, as a host's plug-in list shows them; the ids never change. */
struct Edition
{
    clap_plugin_descriptor_t descriptor;
    ZumbeloProcessor::Edition edition;
};

const Edition editions[] {
    { { CLAP_VERSION_INIT, "org.zumbelo.zumbelo", "Zumbelo", "Zumbelo", "https://zumbelo.org", "", "", "1.0.0",
        "A drum machine of eight pads", features },
      ZumbeloProcessor::Edition::stereo },
    { { CLAP_VERSION_INIT, "org.zumbelo.zumbelo-multi", "Zumbelo Multi", "Zumbelo", "https://zumbelo.org", "", "", "1.0.0",
        "A drum machine of eight pads, each on an output of its own", features },
      ZumbeloProcessor::Edition::multiOutput },
};

// Each edition's file offers its own plug-in.
const Edition& edition = editions[ZUMBELO_MULTI_OUTPUT ? 1 : 0];

// JUCE's runtime, made on the host's main thread when the host opens the file, which makes that
// thread JUCE's message thread.
std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;

const clap_plugin_factory_t factory {
    [] (const clap_plugin_factory_t*) { return 1u; },
    [] (const clap_plugin_factory_t*, uint32_t index) { return index == 0 ? &edition.descriptor : nullptr; },
    [] (const clap_plugin_factory_t*, const clap_host_t* host, const char* id) -> const clap_plugin_t*
    {
        if (host == nullptr || host->get_extension == nullptr || id == nullptr || std::strcmp (id, edition.descriptor.id) != 0)
            return nullptr;

        return &(new ClapInstance (edition.descriptor, edition.edition, *host))->plugin;
    },
};
} // namespace

extern "C" __attribute__ ((visibility ("default"))) const clap_plugin_entry_t clap_entry {
    CLAP_VERSION_INIT,
    [] (const char*)
    {
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        return true;
    },
    [] { juceRuntime.reset(); },
    [] (const char* id) -> const void*
    {
        return id != nullptr && std::strcmp (id, CLAP_PLUGIN_FACTORY_ID) == 0 ? &factory : nullptr;
    },
};
