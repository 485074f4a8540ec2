// The parameters as the CLAP editions show them: ids, and the window's gestures reported to the
// host in the order they happen.

#include "clap/ClapParameters.h"
#include "ZumbeloProcessor.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
/** What the reports write, as a host would keep it. */
struct Written
{
    std::vector<std::tuple<uint16_t, clap_id, double>> events;

    clap_output_events_t list { this, [] (const clap_output_events_t* l, const clap_event_header_t* e)
    {
        auto& self = *static_cast<Written*> (l->ctx);

        if (e->type == CLAP_EVENT_PARAM_VALUE)
        {
            const auto& v = reinterpret_cast<const clap_event_param_value_t&> (*e);
            self.events.emplace_back (e->type, v.param_id, v.value);
        }
        else
        {
            self.events.emplace_back (e->type, reinterpret_cast<const clap_event_param_gesture_t&> (*e).param_id, 0.0);
        }

        return true;
    } };
};
} // namespace

TEST (ClapParameters, EveryParameterHasAnIdOfItsOwnThatLeadsBackToIt)
{
    std::set<clap_id> ids;

    for (int i = 0; i < PluginParameters::numParameters; ++i)
    {
        const auto id = clap_parameters::idOf (i);
        EXPECT_LT (id, 0x80000000u);
        EXPECT_EQ (clap_parameters::indexOf (id), i);
        ids.insert (id);
    }

    EXPECT_EQ ((int) ids.size(), PluginParameters::numParameters);

    for (const auto unknown : { 0u, 1u, 9999u, (clap_id) CLAP_INVALID_ID })
        EXPECT_EQ (clap_parameters::indexOf (unknown), -1) << unknown;
}

TEST (ClapParameters, TheWindowsGesturesReachTheHostInOrderAndTheHostsOwnChangesDoNot)
{
    ZumbeloProcessor processor;
    int flushRequests = 0;
    ParameterReports reports (processor, [&flushRequests] { ++flushRequests; });

    auto& pitch2 = *processor.treeState.getParameter ("pitch2");
    auto& hpf = *processor.treeState.getParameter ("hpf");
    const auto pitch2Id = clap_parameters::idOf (2), hpfId = clap_parameters::idOf (PluginParameters::Param::hpf);

    // A knob dragged through two values, then a switch clicked.
    pitch2.beginChangeGesture();
    pitch2.setValueNotifyingHost (pitch2.convertTo0to1 (3.0f));
    pitch2.setValueNotifyingHost (pitch2.convertTo0to1 (-5.0f));
    pitch2.endChangeGesture();
    hpf.setValueNotifyingHost (1.0f);
    EXPECT_GT (flushRequests, 0);

    Written written;
    reports.writeTo (written.list);
    const std::vector<std::tuple<uint16_t, clap_id, double>> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, pitch2Id, 0.0 }, { CLAP_EVENT_PARAM_VALUE, pitch2Id, 3.0 },
        { CLAP_EVENT_PARAM_VALUE, pitch2Id, -5.0 }, { CLAP_EVENT_PARAM_GESTURE_END, pitch2Id, 0.0 },
        { CLAP_EVENT_PARAM_VALUE, hpfId, 1.0 },
    };
    EXPECT_EQ (written.events, expected);

    // Written once only; nothing while muted (a state being loaded) or from another thread.
    written.events.clear();
    reports.writeTo (written.list);
    reports.muted = true;
    pitch2.setValueNotifyingHost (0.1f);
    reports.muted = false;
    std::thread elsewhere ([&pitch2] { pitch2.setValueNotifyingHost (0.2f); });
    elsewhere.join();
    reports.writeTo (written.list);
    EXPECT_TRUE (written.events.empty());

    // A flood the host does not collect loses the newest reports, never the order.
    for (int i = 0; i < 3000; ++i)
        hpf.setValueNotifyingHost ((float) (i % 2));

    reports.writeTo (written.list);
    ASSERT_GE (written.events.size(), 1000u);
    ASSERT_LT (written.events.size(), 3000u);

    for (size_t i = 0; i < written.events.size(); ++i)
        ASSERT_EQ (std::get<2> (written.events[i]), (double) (i % 2)) << i;
}
