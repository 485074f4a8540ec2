// The window's scale: its size and layout at every step, the right-click menu, the corner grip,
// hosts that resize or scale the window, and the preference file that a new window opens with.

#include "EditorTestHelpers.h"
#include "editor/UserSettings.h"

#include <optional>
#include <string>

namespace
{
using namespace editor_testing;
using RF = juce::Rectangle<float>;

/** Where a component of the content lands in the window: its 100 % bounds, scaled. */
RF inWindow (Editor& e, juce::Component& c)
{
    // getLocalArea climbs the parents and applies their transforms, so the result is in window
    // pixels, and it works for a component on a page that is not showing.
    return e.getLocalArea (&c, c.getLocalBounds().toFloat());
}

// The four sides are compared one by one with a thousandth of a pixel to spare, because
// transformed bounds are floats and may carry rounding.
void expectNear (RF actual, RF expected)
{
    EXPECT_NEAR (actual.getX(), expected.getX(), 1.0e-3f);
    EXPECT_NEAR (actual.getY(), expected.getY(), 1.0e-3f);
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1.0e-3f);
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1.0e-3f);
}

// The integer division drops the fraction. At 125 % the width 997 gives 1246 (from 1246.25) and
// the height 159 gives 198 (from 198.75). baseHeight is the window's height at 100 %: 159 for the
// panel alone, 230 with the keyboard strip.
void expectAtStep (Editor& e, int percent, int baseHeight)
{
    EXPECT_EQ (e.getScalePercent(), percent);
    EXPECT_EQ (e.getWidth(), 997 * percent / 100);
    EXPECT_EQ (e.getHeight(), baseHeight * percent / 100);
}

// Calls the corner's mouse callbacks directly, so the drag needs no display. The press lands at
// (8, 8), the middle of the 16 x 16 grip, and dx and dy are measured from there.
void dragCorner (Editor& e, int dx, int dy)
{
    juce::Component& corner = e.scaleCorner;   // its mouse callbacks are public as a component's
    const juce::Point<float> start (8.0f, 8.0f);
    corner.mouseDown (mouseEventAt (corner, start, start));
    corner.mouseDrag (mouseEventAt (corner, start + juce::Point<float> ((float) dx, (float) dy), start));
    corner.mouseUp (mouseEventAt (corner, start + juce::Point<float> ((float) dx, (float) dy), start));
}

//==============================================================================
TEST (EditorScale, EveryStepScalesThePanelAndTheKeyboardStripAsOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    auto& keyboard = open.editor->keyboardStrip.keyboard;

    // The order matters: the pass without the strip comes first, and the click then opens the
    // strip in the same editor, at whatever step that pass ended on.
    for (const bool strip : { false, true })
    {
        if (strip)
            OpenEditor::click (e.keyboardOffLed);

        const auto baseHeight = strip ? 230 : 159;

        // What VST3 hosts read before they resize: the steps' limits and aspect ratio.
        const auto* constrainer = e.getConstrainer();
        // Read before this pass sets a scale, so after the click the limits must already have
        // followed the new height.
        ASSERT_NE (constrainer, nullptr);
        // The ratio comes from the 100 % size. Whole-pixel windows differ from it a little: 1246 /
        // 198 is about 6.293, while 997 / 159 is about 6.270.
        EXPECT_DOUBLE_EQ (constrainer->getFixedAspectRatio(), 997.0 / baseHeight);
        // The limits are cut to whole pixels as the steps are: 75 % of 997 is 747.75 and gives
        // 747, and 159 * 3 / 4 gives 119.
        EXPECT_EQ (constrainer->getMinimumWidth(), 747);
        EXPECT_EQ (constrainer->getMaximumWidth(), 1994);
        EXPECT_EQ (constrainer->getMinimumHeight(), baseHeight * 3 / 4);
        EXPECT_EQ (constrainer->getMaximumHeight(), baseHeight * 2);

        for (const auto percent : UserSettings::scaleSteps)
        {
            SCOPED_TRACE (std::to_string (percent) + " %" + (strip ? " with the keyboard strip" : ""));
            e.setScalePercent (percent);
            expectAtStep (e, percent, baseHeight);

            const auto s = (float) percent / 100.0f;
            // getBounds leaves out a component's own transform, so this stays the same at every
            // step while the measurements below grow with s.
            EXPECT_EQ (e.content.getBounds(), juce::Rectangle<int> (997, baseHeight)) << "laid out at 100 %";
            // Multiplying a rectangle scales its position as well as its size, which matches a
            // scale about the window's top-left corner.
            const auto scaled = [s] (juce::Rectangle<int> onPanel) { return onPanel.toFloat() * s; };
            expectNear (inWindow (e, e.levelSlider), scaled (panel_layout::levelKnob));
            expectNear (inWindow (e, e.kitsPageButton), scaled (panel_layout::kitsKey));
            // The keyboard keeps its place in the content even while the strip is closed, so this
            // holds in both passes.
            expectNear (inWindow (e, keyboard), scaled (panel_layout::keyboardStrip));

            // The four pages share one knob layout. The last knob and the first value label stand
            // in for the rest of the row.
            for (auto* page : { &e.panPage, &e.veloPage, &e.decayPage, &e.tonePage })
            {
                expectNear (inWindow (e, page->knob[7]), scaled (panel_layout::padKnobs[7]));
                expectNear (inWindow (e, page->valueLabel[0]), scaled (panel_layout::padKnobValues[0]));
            }

            // Cutting the window's size down is what keeps this true: at 125 % the content is
            // 1246.25 wide and the window 1246. A window rounded up could show a strip that the
            // content does not reach.
            EXPECT_TRUE (inWindow (e, e.content).contains (e.getLocalBounds().toFloat())) << "no uncovered edge";
            // The grip stays 16 x 16 window pixels at every step, tucked into the bottom-right
            // corner, and does not grow with the content.
            EXPECT_EQ (e.scaleCorner.getBounds(), juce::Rectangle<int> (e.getWidth() - 16, e.getHeight() - 16, 16, 16));
            EXPECT_FLOAT_EQ (juce::Component::getApproximateScaleFactorForComponent (&keyboard), s);
        }
    }
}

TEST (EditorScale, TheRightClickMenuOffersTheStepsAndLandsOnThem)
{
    OpenEditor open;
    auto& e = *open.editor;

    // 100 comes last on purpose: the loop over the invalid choices below expects the window to be
    // at 100 % still.
    for (const auto percent : { 150, 75, 200, 100 })
    {
        SCOPED_TRACE (std::to_string (percent) + " % chosen");
        // A menu item's ID is the percentage itself, so the chosen ID is passed on without a
        // lookup.
        e.scaleMenuChosen (percent);
        expectAtStep (e, percent, 159);

        std::vector<std::pair<int, juce::String>> items;
        // Built after the choice, since the tick has to show the scale the window has now.
        const auto menu = e.makeScaleMenu();

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            items.emplace_back (item.itemID, item.text);
            EXPECT_EQ (item.isTicked, item.itemID == percent) << item.text;
        }

        const std::vector<std::pair<int, juce::String>> expected { { 75, "75 %" }, { 100, "100 %" }, { 125, "125 %" },
                                                                   { 150, "150 %" }, { 175, "175 %" }, { 200, "200 %" } };
        // Comparing whole lists also fixes the order and rules out extra entries, such as a
        // separator or a heading, which the iterator would return too.
        EXPECT_EQ (items, expected);
    }

    // 0 is what a JUCE menu reports when it is dismissed. 99 shows that a menu choice is not
    // rounded to a neighbouring step, unlike a size set by a drag or a host.
    for (const auto notAStep : { 0, 99, 300, -1 })
    {
        e.scaleMenuChosen (notAStep);
        expectAtStep (e, 100, 159);
    }
}

// A drag of the corner from the 100 % window of 997 x 159, and the step it must end on.
struct Drag
{
    int dx, dy;
    int step;
};

TEST (EditorScale, TheCornerSnapsToTheStepsAndKeepsTheAspectRatio)
{
    // The dragged size is compared with 997 x 159. Down by 80 gives 239 / 159, about 150 %. The
    // drag by 60, 10 gives about 106 %, below the midpoint of 112.5 % between the first two steps
    // from 100, so it falls back.
    const Drag drags[] {
        { 249, 40, 125 },    // along the diagonal, a step's worth
        { 997, 0, 200 },     // sideways only: the width decides
        { 0, 80, 150 },      // down only: the height decides
        { -300, -50, 75 },
        { -600, -100, 75 },  // no smaller than the smallest step
        { 3000, 500, 200 },  // no larger than the largest
        { 60, 10, 100 },     // less than half a step: back to where it was
    };

    OpenEditor open;
    auto& e = *open.editor;

    for (const auto& drag : drags)
    {
        SCOPED_TRACE ("drag by " + std::to_string (drag.dx) + ", " + std::to_string (drag.dy));
        // The drags are measured from 100 %, so the step left by the previous row has to be undone
        // first.
        e.setScalePercent (100);
        const auto topLeft = e.getPosition();
        dragCorner (e, drag.dx, drag.dy);
        expectAtStep (e, drag.step, 159);
        EXPECT_EQ (e.getPosition(), topLeft) << "the top-left corner stays";
        EXPECT_EQ (UserSettings::loadScale(), drag.step) << "remembered";
    }
}

struct HostSize
{
    int width, height;
    int step;
};

TEST (EditorScale, AHostsSizeOutsideTheStepsTakesTheNearestStep)
{
    // VST3 hosts set the size and nothing more; the editor follows once the host's call returns.
    const HostSize sizes[] {
        { 1300, 207, 125 }, { 1500, 200, 150 }, { 1400, 222, 150 }, { 997, 230, 100 },
        { 500, 80, 75 },    { 5000, 800, 200 }, { 1, 1, 75 },
    };

    OpenEditor open;
    auto& e = *open.editor;

    for (const auto& size : sizes)
    {
        SCOPED_TRACE ("host size " + std::to_string (size.width) + " x " + std::to_string (size.height));
        e.setScalePercent (100);
        e.setSize (size.width, size.height);
        // The correction arrives as a message. Without this the check would still see the size the
        // host set.
        runMessages();
        expectAtStep (e, size.step, 159);
    }

    // LV2 hosts and the Standalone window go through the constrainer; the sides that move decide.
    const HostSize constrained[] { { 1400, 159, 150 }, { 997, 280, 175 }, { 1246, 198, 125 }, { 700, 100, 75 } };

    for (const auto& size : constrained)
    {
        SCOPED_TRACE ("constrained size " + std::to_string (size.width) + " x " + std::to_string (size.height));
        e.setScalePercent (100);
        // Here the step is taken within the call, so no messages need to run. From 100 %, 997 x
        // 280 moves just the height, and 280 / 159 is about 176 %, which gives 175.
        e.setBoundsConstrained ({ size.width, size.height });
        expectAtStep (e, size.step, 159);
    }
}

TEST (EditorScale, TheHostsScaleMultipliesTheChosenOne)
{
    OpenEditor open;
    auto& e = *open.editor;
    juce::Component host;
    // A plain parent stands in for the host's window. It does not own the editor, which still
    // belongs to open and is taken out again at the end.
    host.addAndMakeVisible (e);

    e.setScalePercent (150);
    e.setScaleFactor (2.0f);

    expectAtStep (e, 150, 159);
    // The host's factor is a transform on the editor: its own size stays 1495 x 238, and the
    // doubling shows in the parent's coordinates.
    EXPECT_EQ (e.getBoundsInParent(), juce::Rectangle<int> (1495 * 2, 238 * 2));
    // 1.5 from the content times 2 from the host.
    EXPECT_FLOAT_EQ (juce::Component::getApproximateScaleFactorForComponent (&e.levelSlider), 3.0f);

    host.removeChildComponent (&e);
}

/** The window as the screen would show it: at a display density, and with a host's scale. */
juce::Image renderWindow (int percent, float density, float hostScale)
{
    // Declared before the editor so that it is destroyed after it; an editor must not outlive its
    // processor.
    ZumbeloProcessor synth;
    std::unique_ptr<Editor> e (dynamic_cast<Editor*> (synth.createEditor()));
    e->setScalePercent (percent);
    e->setScaleFactor (hostScale);
    runMessages();

    juce::Component host;
    host.addAndMakeVisible (*e);
    // The bounds in the parent include the host's scale, so the snapshot covers exactly the scaled
    // window.
    host.setSize (e->getBoundsInParent().getWidth(), e->getBoundsInParent().getHeight());
    auto image = host.createComponentSnapshot (host.getLocalBounds(), true, density);
    host.removeChildComponent (e.get());
    return image;
}

TEST (EditorScale, ScaleTimesDensityTimesHostScaleIsWhatTheScreenShows)
{
    // The same 2x window three ways: the 2x pictures are drawn in all three alike.
    const auto chosen = renderWindow (200, 1.0f, 1.0f);
    // The snapshot's pixel size is the host's size times the density: 997 x 159 at density 2 gives
    // 1994 x 318, the same as the other two.
    const auto dense = renderWindow (100, 2.0f, 1.0f);
    const auto hostScaled = renderWindow (100, 1.0f, 2.0f);

    for (const auto* image : { &dense, &hostScaled })
    {
        // The sizes must match before the loops below read both images at the same coordinates.
        ASSERT_EQ (image->getBounds(), chosen.getBounds());
        // Counting gives one failure with the number of wrong pixels instead of one for each
        // pixel.
        int differing = 0;

        for (int y = 0; y < chosen.getHeight(); ++y)
            for (int x = 0; x < chosen.getWidth(); ++x)
                differing += image->getPixelAt (x, y) != chosen.getPixelAt (x, y) ? 1 : 0;

        EXPECT_EQ (differing, 0);
    }
}

//==============================================================================
// The preference file.

struct SettingsCase
{
    const char* name;
    std::optional<const char*> contents;   // nullopt: no file at all
    int opensAt;
};

// No value leaves no file at all, while an empty string leaves an empty file; the two are separate
// cases. The return type is void because ASSERT_TRUE needs it.
void writeSettings (const std::optional<const char*>& contents)
{
    const auto file = UserSettings::file();
    file.getParentDirectory().createDirectory();
    // Recursive, so that a folder at this path is cleared as well as a file.
    file.deleteRecursively();

    if (contents.has_value())
    {
        ASSERT_TRUE (file.replaceWithText (*contents));
    }
}

TEST (EditorScale, ABadSettingsFileOpensAt100PercentAndIsRewrittenOnTheNextChange)
{
    // A number out of range gives 100 and is not clamped: 10000 does not open at 200. A number
    // within the range but between steps takes the nearest, so 130 opens at 125.
    const SettingsCase cases[] {
        { "missing",         std::nullopt,                                           100 },
        { "empty",           "",                                                     100 },
        { "not XML",         "scale=150\n",                                          100 },
        { "cut short",       "<ZumbeloSettings scale=\"15",                          100 },
        { "another root",    "<Other scale=\"150\"/>",                               100 },
        { "no scale",        "<ZumbeloSettings/>",                                   100 },
        { "zero",            "<ZumbeloSettings scale=\"0\"/>",                       100 },
        { "negative",        "<ZumbeloSettings scale=\"-3\"/>",                      100 },
        { "huge",            "<ZumbeloSettings scale=\"10000\"/>",                   100 },
        { "overflowing",     "<ZumbeloSettings scale=\"99999999999999999999\"/>",    100 },
        { "text",            "<ZumbeloSettings scale=\"abc\"/>",                     100 },
        { "a fraction",      "<ZumbeloSettings scale=\"1.5\"/>",                     100 },
        { "a step",          "<ZumbeloSettings scale=\"150\"/>",                     150 },
        { "the smallest",    "<ZumbeloSettings scale=\"75\"/>",                      75 },
        { "between steps",   "<?xml version=\"1.0\"?>\n<ZumbeloSettings scale=\"130\"/>", 125 },
    };

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.name);
        writeSettings (row.contents);
        {
            OpenEditor open;
            expectAtStep (*open.editor, row.opensAt, 159);
            // No row opens at 175, so this is a real change in every case and has to reach the
            // file.
            open.editor->setScalePercent (175);
        }

        const auto xml = juce::XmlDocument::parse (UserSettings::file());
        ASSERT_NE (xml, nullptr) << "a file of ours again";
        EXPECT_EQ (xml->getStringAttribute ("scale"), "175");

        OpenEditor reopened;
        expectAtStep (*reopened.editor, 175, 159);
    }

    // Leaves no saved scale behind for the tests that open a window later.
    UserSettings::file().deleteFile();
}

TEST (EditorScale, ASettingsFileThatCannotBeWrittenLeavesTheWindowWorking)
{
    // A folder, not empty, where the file should be: nothing to read, nothing can be written.
    const auto file = UserSettings::file();
    // A settings file left here would keep the folder of the same name from being created.
    file.deleteRecursively();
    ASSERT_TRUE (file.getChildFile ("something").create());

    {
        OpenEditor open;
        expectAtStep (*open.editor, 100, 159);
        open.editor->scaleMenuChosen (150);
        expectAtStep (*open.editor, 150, 159);
    }

    OpenEditor reopened;
    // Back at 100 and not 150: the choice worked in the open window but could not be saved.
    expectAtStep (*reopened.editor, 100, 159);
    file.deleteRecursively();
}

TEST (EditorScale, TheFileIsFoundWhereXdgSaysAndInTheHomeOtherwise)
{
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto inHome = juce::File ("~/.config/Zumbelo/settings.xml");

    // Only an absolute path counts. A relative or empty value is treated as if the variable were
    // not set.
    const std::pair<const char*, juce::File> rows[] {
        { "/tmp/elsewhere", juce::File ("/tmp/elsewhere/Zumbelo/settings.xml") },
        { "relative/path",  inHome },
        { "",               inHome },
    };

    for (const auto& [value, expected] : rows)
    {
        setenv ("XDG_CONFIG_HOME", value, 1);
        EXPECT_EQ (UserSettings::file(), expected) << "XDG_CONFIG_HOME=" << value;
    }

    unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (UserSettings::file(), inHome);
    // If the variable was not set before, this leaves it empty, which leads to the same file, as
    // the last row shows.
    setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
}

TEST (EditorScale, TwoWindowsShareThePreferenceWhichNeverEntersTheProject)
{
    UserSettings::file().deleteFile();
    // Both windows are open before either scale changes, so the checks below show that a change in
    // one does not move the other.
    OpenEditor first, second;

    juce::MemoryBlock stateBefore;
    first.synth.getStateInformation (stateBefore);

    first.editor->setScalePercent (150);
    second.editor->setScalePercent (75);
    expectAtStep (*first.editor, 150, 159);
    expectAtStep (*second.editor, 75, 159);

    SCOPED_TRACE ("a new window opens at the last choice");
    OpenEditor third;
    // The second window saved last, so its 75 replaced the 150 of the first.
    expectAtStep (*third.editor, 75, 159);

    juce::MemoryBlock stateAfter;
    first.synth.getStateInformation (stateAfter);
    EXPECT_EQ (stateAfter, stateBefore) << "the scale is no part of the saved state";
}
} // namespace
