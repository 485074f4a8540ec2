// The window as the CLAP editions show it in a host's window: the sizes the host asks for, and
// the sizes the window chooses itself, asked of the host, at the host's scale.

#include "clap/ClapWindow.h"
#include "ZumbeloProcessor.h"
#include "editor/ZumbeloEditor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
/** A host that keeps what the window asks of it. */
struct RecordingHost
{
    RecordingHost()
    {
        host.host_data = this;
        host.get_extension = [] (const clap_host_t* h, const char* name) -> const void*
        {
            return std::strcmp (name, CLAP_EXT_GUI) == 0 ? &static_cast<RecordingHost*> (h->host_data)->gui : nullptr;
        };
    }

    std::vector<std::pair<uint32_t, uint32_t>> requests;
    clap_host_t host {};
    clap_host_gui_t gui { [] (const clap_host_t*) {},
                          [] (const clap_host_t* h, uint32_t width, uint32_t height)
                          {
                              static_cast<RecordingHost*> (h->host_data)->requests.emplace_back (width, height);
                              return true;
                          },
                          [] (const clap_host_t*) { return false; }, [] (const clap_host_t*) { return false; },
                          [] (const clap_host_t*, bool) {} };
};
} // namespace

TEST (ClapWindow, SizesTheWindowChoosesItselfAreAskedOfTheHostAtTheHostsScale)
{
    ZumbeloProcessor processor;
    RecordingHost recording;
    ClapWindow window (processor, recording.host);
    auto& editor = dynamic_cast<ZumbeloEditor&> (window.getEditor());

    const auto size = [&window]
    {
        uint32_t width = 0, height = 0;
        window.getSize (width, height);
        return std::pair (width, height);
    };

    // From the window's own 100 %, whatever step an earlier window left as the user's choice.
    editor.setScalePercent (100);
    recording.requests.clear();

    ASSERT_TRUE (window.setScale (1.5));
    EXPECT_EQ (size(), std::pair (1496u, 239u));   // 997 x 159 at 1.5, rounded
    EXPECT_TRUE (recording.requests.empty()) << "the host's own scale is not asked back of it";

    // A scale step chosen in the window (its menu or its corner) is a size the host must give.
    editor.setScalePercent (200);
    ASSERT_EQ (recording.requests.size(), 1u);
    EXPECT_EQ (recording.requests.back(), std::pair (2991u, 477u));
    EXPECT_EQ (size(), recording.requests.back());

    // Sizes the host sets are the host's already.
    ASSERT_TRUE (window.setSize (1122, 179));   // the 75 % step at 1.5
    EXPECT_EQ (size(), std::pair (1121u, 179u));   // 747 x 119 at 1.5, rounded
    EXPECT_EQ (recording.requests.size(), 1u);
    EXPECT_EQ (editor.getScalePercent(), 75);
}
