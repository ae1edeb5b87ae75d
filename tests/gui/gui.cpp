/*
 * Tests the complete editor: tabs, knobs, refresh timer, layouts, about text, patch files and the
 * view a host attaches. Off Windows it is built inside a headless display with a simulated clock;
 * on Windows it is driven by window messages and read from screenshots. Changes run in a loop: a
 * widget or a test queues a message, process_messages() applies it, and a later timer tick brings
 * the published value back to the knob. The dialog chooser and the synth check are static hooks,
 * so a fixture whose tests set them clears them afterwards.
 */
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/about.hpp"
#include "gui/controller_selector.hpp"
#include "gui/gui.hpp"
#include "gui/layout.hpp"
#include "gui/param_editor.hpp"
#include "gui/patch_buttons.hpp"
#include "gui/patch_file.hpp"
#include "resources/artwork.hpp"
#include "synth/serializer.hpp"
#include "synth/synth.hpp"
#include "tests/support/editor.hpp"

#ifdef QUIRN_HAS_EDITOR_VIEW
#include "plugin/view.hpp"
#endif

#ifdef QUIRN_HAS_HOST
#include "tools/host/host.hpp"
#endif

#ifdef _WIN32
#include "gui/win32.hpp"
#include "tests/support/win32_widgets.hpp"
#else
#include "gui/headless.hpp"
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace QUIRN
{

#ifndef _WIN32

namespace
{

/// Where the tests put their patch files.
std::string temporary_folder()
{
    // mkdtemp() writes the generated name over the X's, so the pattern has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/quirn-editor-XXXXXX";
    char const* const folder = mkdtemp(pattern);

    return folder == nullptr ? std::string("/tmp") : std::string(folder);
}

// Writes the bytes unchanged; binary mode matters for the "\r\n" line ends in the patch texts. The
// ASSERT needs a void function, and when it fails it leaves this helper only, not the calling
// test.
void write_text_file(std::string const& path, std::string const& content)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(content.data(), 1, content.size(), file);
    std::fclose(file);
}

// Reads through the function under test and ignores its result, so a file longer than
// PatchFile::MAX_SIZE comes back cut to that length.
std::string read_text_file(std::string const& path)
{
    std::string content;
    PatchFile::read(path, content);

    return content;
}

// Lists the folder through the shell. "-A" includes hidden files but leaves out "." and "..", so a
// temporary file with a leading dot would be noticed too. The folder name stands in single quotes
// and must not contain one itself. If the listing cannot be started, the result is empty.
std::vector<std::string> files_in(std::string const& folder)
{
    std::vector<std::string> names;
    std::string const command = "ls -A '" + folder + "'";
    std::FILE* const listing = popen(command.c_str(), "r");
    char line[4096];

    while (listing != nullptr && std::fgets(line, sizeof(line), listing) != nullptr) {
        // fgets() keeps the line end; strcspn() gives the length up to it, or the whole length
        // when there is none.
        names.push_back(std::string(line, std::strcspn(line, "\n")));
    }

    if (listing != nullptr) {
        pclose(listing);
    }

    return names;
}


/* A scripted stand-in for the file dialogs. */

struct DialogScript
{
        // Counts the dialogs asked for, cancelled ones included, so a test can tell "refused by
        // the user" from "never opened".
        int calls = 0;
        PatchDialogs::Kind last_kind = PatchDialogs::OPEN_PATCH;
        // False plays a user who cancels the dialog.
        bool answer = true;
        std::string path;
        // When set, this editor is released from inside the chooser, in the middle of the click
        // that opened the dialog.
        GUI* release_during_dialog = nullptr;
};

// The chooser gets no context argument, so its script has to be global. The Editor constructor
// replaces it with a fresh one, which keeps a test from inheriting the answers of the one before.
DialogScript dialog_script;

// Fills in the path even when the answer is false. The caller therefore has to go by the returned
// answer and not by whether a path came back.
bool scripted_chooser(PatchDialogs::Kind const kind, PatchFile::Path& path)
{
    ++dialog_script.calls;
    dialog_script.last_kind = kind;

    if (dialog_script.release_during_dialog != nullptr) {
        // The host closes the editor while the dialog runs its message loop.
        GUI::release(dialog_script.release_during_dialog);
    }

    path = dialog_script.path;

    return dialog_script.answer;
}

// Assigned to GUI::synth_check to make the editor believe that its synthesizer is gone, whichever
// pointer it asks about.
bool no_synth_lives(void const*)
{
    return false;
}

}


/**
 * A whole editor built inside a headless host window, with the generated bitmaps as the
 * module's resources.
 */
class Editor : public ::testing::Test
{
    protected:
        // Advancing the clock by this much is expected to fire the editor's refresh timer exactly
        // once; the refresh tests count on it.
        static constexpr int TICK_MS = 56;

        Editor()
            : display(980, 600),
              synth(new Synth())
        {
            // The window system remembers the last press across displays; a clock that starts
            // where the previous test's ended keeps a first click from passing for the second
            // half of a double click.
            static int clock = 0;
            // The first fixture of the process starts at 60000, the second at 120000, and so on,
            // since the static outlives the fixtures.
            clock += 60000;
            display.advance_time(clock);

            // The editor takes its bitmaps from this library, so they have to be registered before
            // SetUp() builds it. A file that cannot be loaded is reported by name and the others
            // are still tried.
            for (Artwork::Resource const& resource : Artwork::RESOURCES) {
                bool const added = images.add_bmp_file(
                    resource.name, std::string(QUIRN_BITMAP_DIR) + "/" + resource.file_name
                );
                EXPECT_TRUE(added) << resource.name;
            }

            dialog_script = DialogScript();
            PatchDialogs::chooser = scripted_chooser;
        }

        ~Editor() override
        {
            // Deletes the editor while the synthesizer and the display it points to still exist.
            // The next call then deletes editors that a test handed to GUI::release() and that
            // were still waiting for the message loop.
            gui.reset();
            GUI::delete_released_editors();
            PatchDialogs::chooser = nullptr;
            GUI::synth_check = nullptr;
        }

        // The editor is built here and not in the constructor, because virtual calls in a
        // constructor would not reach a derived fixture that wants to build it differently.
        void SetUp() override
        {
            build(true);
        }

        void build(bool const show_logo)
        {
            // The old editor has to go first. A single reset(new GUI(...)) would construct the new
            // one while the old one still had its windows in the same host window.
            gui.reset();
            gui.reset(new GUI(&images, display.get_host_window(), synth.get(), show_logo));
            gui->show();
        }

        void tick(int const count = 1)
        {
            for (int i = 0; i != count; ++i) {
                display.advance_time(TICK_MS);
            }
        }

        // Translates a tab number into its body. The array has to stay in the order of the tab
        // numbers, which is not the order in which the bodies stand in the widget tree. The number
        // is not checked; it must lie in 0 to TAB_COUNT - 1.
        TabBody* body(int const tab) const
        {
            TabBody* const bodies[Layout::TAB_COUNT] = {
                gui->get_synth_body(),
                gui->get_effects_body(),
                gui->get_controllers_body(),
                gui->get_envelopes_body(),
                gui->get_lfos_body(),
                gui->get_about_body(),
            };

            return bodies[tab];
        }

        // Collects the visible bodies in tab order. Comparing the result with a one-element list
        // proves both that the right body shows and that no second one was left visible.
        std::vector<TabBody*> visible_bodies() const
        {
            std::vector<TabBody*> visible;

            for (int tab = 0; tab != Layout::TAB_COUNT; ++tab) {
                if (body(tab)->get_platform().get_window()->is_visible()) {
                    visible.push_back(body(tab));
                }
            }

            return visible;
        }

        // Aims at the centre of the header, so small changes to its bitmap or border do not
        // matter.
        void click_tab(int const tab)
        {
            display.click_at(
                Layout::tab_selector_left(tab) + Layout::TAB_SELECTOR_WIDTH / 2,
                Layout::TAB_SELECTOR_TOP + Layout::TAB_SELECTOR_HEIGHT / 2
            );
        }

        // Recognises the tab by the pixels on screen, independently of what the editor believes it
        // is showing. Rendering comes first because the pixels would otherwise be those of the
        // last picture.
        int shown_tab()
        {
            display.render();

            return TestBitmaps::tab_shown([&](int x, int y) { return display.get_pixel(x, y); });
        }

        // Searches the five tabs that hold parameter editors; the sixth, About, has none. Hidden
        // tabs are searched as well, so an editor found here need not be on screen. Gives null for
        // an unknown identifier.
        ParamEditor* editor_of(int const param_id) const
        {
            for (int tab = 0; tab != 5; ++tab) {
                for (ParamEditor* const editor : body(tab)->get_param_editors()) {
                    if (editor->get_param_id() == param_id) {
                        return editor;
                    }
                }
            }

            return nullptr;
        }

        /// Screen position of a point of an editor on its (shown) tab.
        static int screen_x(ParamEditor const& editor, int const x) { return editor.get_left() + x; }
        static int screen_y(ParamEditor const& editor, int const y)
        {
            // Editors are placed relative to their body, which starts BODY_TOP pixels down the
            // window. There is no such term for x because the body starts at the left edge.
            return Layout::BODY_TOP + editor.get_top() + y;
        }

        void hover_knob(ParamEditor const& editor)
        {
            // 5 and 16 lead to the knob's corner within its editor, 24 more lead well inside it.
            display.move_mouse(screen_x(editor, 5 + 24), screen_y(editor, 16 + 24));
        }

        // Changes the value behind the editor's back: the synthesizer has it at once, the knob
        // learns of it at a later refresh. Processing empties the whole queue, so refresh requests
        // still waiting there are handled as well.
        void set_param(int const param_id, double const ratio)
        {
            synth->push_message(Synth::SET_PARAM, Synth::ParamId(param_id), ratio, 0);
            synth->process_messages();
        }

        // Assigns a controller in the synthesizer alone. The editor finds out at its next full
        // refresh, so tests follow this with tick(3).
        void assign(int const param_id, Synth::ControllerId const controller_id)
        {
            synth->push_message(Synth::ASSIGN_CONTROLLER, Synth::ParamId(param_id), 0.0, controller_id);
            synth->process_messages();
        }

        // The order of these members matters. They are destroyed from the last to the first, so
        // the editor goes before the synthesizer, the images and the display it was built from.
        HeadlessDisplay display;
        HeadlessImageLibrary images;
        std::unique_ptr<Synth> synth;
        std::unique_ptr<GUI> gui;
};


/* Assembly and tabs */

TEST_F(Editor, OpensOnTheSynthTabWithTheControllerSelectorClosed)
{
    EXPECT_EQ(visible_bodies(), std::vector<TabBody*>{gui->get_synth_body()});
    EXPECT_EQ(gui->get_background()->get_body(), gui->get_synth_body());
    EXPECT_FALSE(gui->get_controller_selector()->get_platform().get_window()->is_visible());
    EXPECT_TRUE(gui->get_background()->is_timer_running());
    // The checks above ask the widgets; this one asks the picture.
    EXPECT_EQ(shown_tab(), Artwork::SYNTH_TAB);
}


TEST_F(Editor, TreeHoldsBodiesThenHeadersThenTheSelector)
{
    Background* const background = gui->get_background();
    ASSERT_EQ(gui->get_parent_window()->get_children().size(), 1u);
    EXPECT_EQ(gui->get_parent_window()->get_children()[0], background);

    std::vector<std::string> labels;
    std::vector<WidgetBase::Type> types;

    for (WidgetBase* const child : background->get_children()) {
        labels.push_back(child->get_text());
        types.push_back(child->get_type());
    }

    // Six bodies in alphabetical order, then six headers in tab order, then the selector. The
    // header of a tab is therefore child 6 + tab, which the tests on real windows rely on, while a
    // body cannot be found that way.
    std::vector<std::string> const expected = {
        "About",
        "Controllers",
        "Effects",
        "Envelopes",
        "LFOs",
        "Synth",
        "Synth",
        "Effects",
        "Controllers",
        "Envelopes",
        "LFOs",
        "About",
        "Select controller",
    };
    EXPECT_EQ(labels, expected);

    for (std::size_t i = 0; i != types.size(); ++i) {
        WidgetBase::Type const type = (i < 6 ? WidgetBase::TAB_BODY : (i < 12 ? WidgetBase::TAB_SELECTOR : WidgetBase::CONTROLLER_SELECTOR));
        EXPECT_EQ(types[i], type) << labels[i];
    }

    EXPECT_STREQ(background->get_text(), "QUIRN");
    EXPECT_EQ(background->get_width(), 980);
    EXPECT_EQ(background->get_height(), 600);
}


// Runs a test once for each tab, with the tab number as its parameter.
class EditorTabs : public Editor, public ::testing::WithParamInterface<int>
{
};


TEST_P(EditorTabs, HeaderShowsItsBitmapAndOnlyItsBody)
{
    int const tab = GetParam();

    click_tab(tab);

    EXPECT_EQ(shown_tab(), tab);
    EXPECT_EQ(gui->get_background()->get_body(), body(tab));
    EXPECT_EQ(visible_bodies(), std::vector<TabBody*>{body(tab)});

    // Clicking the shown tab again changes nothing.
    click_tab(tab);
    EXPECT_EQ(shown_tab(), tab);
    EXPECT_EQ(visible_bodies(), std::vector<TabBody*>{body(tab)});
}


INSTANTIATE_TEST_SUITE_P(
    AllTabs,
    EditorTabs,
    ::testing::Range(0, Layout::TAB_COUNT),
    [](::testing::TestParamInfo<int> const& info) {
        // GoogleTest accepts letters, digits and underscores in a generated test name, so the name
        // has to come from a table without spaces or punctuation.
        return std::string(Artwork::TAB_RESOURCES[info.param]);
    }
);


TEST_F(Editor, DeletingItRemovesEveryWindowButTheHostsAndStopsTheTimer)
{
    // Makes sure there was something to remove; otherwise the checks below would pass on an editor
    // that had built nothing.
    ASSERT_FALSE(display.get_host_window()->get_children().empty());

    gui.reset();

    EXPECT_TRUE(display.get_host_window()->get_children().empty());
    EXPECT_EQ(display.get_timer_count(), 0u);
    tick(5); // nothing left to tick
}


namespace
{

// Walks the tree depth first, each child before its own children, and leaves out the widget it
// starts from. The cast gives null for a child that is no Widget; the null is kept so that the
// caller's ASSERT reports it.
void collect_widgets(WidgetBase* const widget, std::vector<Widget*>& widgets)
{
    for (WidgetBase* const child : widget->get_children()) {
        widgets.push_back(dynamic_cast<Widget*>(child));
        collect_widgets(child, widgets);
    }
}

// Windows looks up resource names without regard to case, so the comparison has to do the same.
// The loop ends at the shorter text, and the last line then demands that both have ended: "ab"
// against "ABC" stops at '\0' against 'C' and is unequal.
bool equal_ignoring_case(char const* a, char const* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        // toupper() is undefined for negative values other than EOF, which a plain char above 127
        // can be; hence the casts.
        if (std::toupper((unsigned char)*a) != std::toupper((unsigned char)*b)) {
            return false;
        }
    }

    return *a == *b;
}

}


TEST_F(Editor, NoWindowThatShowsABitmapIsTitledLikeABitmapResource)
{
    // A bitmap static loads its window text as a bitmap resource name; the tab panels and
    // headers share their names with their bitmaps, but are no bitmap statics.
    constexpr std::uint32_t SS_TYPE_MASK = 0x1F;
    constexpr std::uint32_t SS_BITMAP = 0x0E;
    std::vector<Widget*> widgets;
    int bitmap_statics = 0;

    collect_widgets(gui->get_parent_window(), widgets);

    for (Widget* const widget : widgets) {
        ASSERT_NE(widget, nullptr);
        // The kind of a static control is a number in the low five bits, not a set of flags.
        // Testing (style & SS_BITMAP) without the mask would also accept 0x0F, because 0x0F & 0x0E
        // is 0x0E too.
        bool const is_bitmap_static = (widget->get_window_style() & SS_TYPE_MASK) == SS_BITMAP;
        bitmap_statics += is_bitmap_static ? 1 : 0;

        for (Artwork::Resource const& resource : Artwork::RESOURCES) {
            if (is_bitmap_static) {
                EXPECT_FALSE(equal_ignoring_case(widget->get_window_text(), resource.name))
                    << widget->get_window_text();
            } else if (equal_ignoring_case(widget->get_window_text(), resource.name)) {
                EXPECT_TRUE(
                    widget->get_type() == WidgetBase::TAB_BODY || widget->get_type() == WidgetBase::TAB_SELECTOR
                ) << widget->get_window_text();
            }
        }
    }

    // With 272 parameters that makes 273. The count also proves that the loop above really met
    // bitmap statics instead of passing over none.
    EXPECT_EQ(bitmap_statics, 1 + GUI::PARAMS_COUNT) << "the background and every knob";
}


// Compares two independent answers for each knob: the frame recognised from the pixels and the
// frame index the knob reports. The tab has to be opened first, since a hidden editor puts nothing
// on the screen.
TEST_F(Editor, EveryKnobOfEveryTabShowsTheFrameOfItsValue)
{
    for (int tab = 0; tab != 5; ++tab) {
        click_tab(tab);
        display.render();

        for (ParamEditor const* const editor : body(tab)->get_param_editors()) {
            SCOPED_TRACE(editor->get_param_id());
            auto const knob_pixel = [&](int x, int y) {
                return display.get_pixel(
                    screen_x(*editor, Artwork::KNOB_LEFT_IN_EDITOR + x),
                    screen_y(*editor, Artwork::KNOB_TOP_IN_EDITOR + y)
                );
            };

            // "false" selects the strip of knobs without a controller, which suits every editor
            // here because nothing has been assigned yet.
            EXPECT_EQ(
                TestBitmaps::knob_frame_shown(knob_pixel, false),
                editor->get_knob()->get_frame_index()
            );
        }
    }
}


/* Refresh */
/* Refresh */
/* Refresh */

TEST_F(Editor, FullRefreshEveryThirdTickAsksForEveryUnchangedValue)
{
    // The queue is left unprocessed during this test, so its size is a running count of the
    // requests the editors have sent.
    std::size_t const editors = gui->get_synth_body()->get_param_editors().size();

    ASSERT_EQ(editors, 63u);
    ASSERT_EQ(synth->get_message_queue_size(), 0u);

    // The countdown runs 3, 2, 1 and is set back to 3 by the tick that does the full refresh.
    // Ticks one and two leave the queue empty, the third adds one request for each of the 63
    // editors on the shown tab.
    tick();
    EXPECT_EQ(gui->get_background()->get_refresh_countdown(), 2);
    EXPECT_EQ(synth->get_message_queue_size(), 0u) << "no editor has a controller";

    tick();
    EXPECT_EQ(synth->get_message_queue_size(), 0u);

    tick();
    EXPECT_EQ(gui->get_background()->get_refresh_countdown(), 3);
    EXPECT_EQ(synth->get_message_queue_size(), editors);
}


TEST_F(Editor, EditorsWithAControllerAreRefreshedOnEveryTick)
{
    assign(Synth::MAMP, Synth::LFO_1);
    tick(3); // the full refresh finds the controller
    // Empties the queue of the requests from the full refresh, so that the counts below start at
    // zero.
    synth->process_messages();

    ParamEditor* const amplitude = editor_of(Synth::MAMP);
    ASSERT_TRUE(amplitude->has_controller());
    EXPECT_STREQ(amplitude->get_controller_str(), "LFO 1");

    // The countdown has just been set back, so this tick and the next are not full refreshes. One
    // request is added each time, by the one editor with a controller, which gives 1 and then 2.
    tick();
    EXPECT_EQ(synth->get_message_queue_size(), 1u);
    tick();
    EXPECT_EQ(synth->get_message_queue_size(), 2u);
}


TEST_F(Editor, ValueMovedByTheSynthReachesItsKnobWithinAFullRefresh)
{
    set_param(Synth::MVOL, 0.25);
    // Wherever the countdown stands, three ticks contain one full refresh.
    tick(3);

    EXPECT_DOUBLE_EQ(editor_of(Synth::MVOL)->get_ratio(), 0.25);
}


// A refresh that overwrote the knob in the user's hand would fight with the movement, so the
// editor being edited is left out: 63 - 1 = 62 requests.
TEST_F(Editor, TheEditorUnderTheMouseIsLeftAloneUntilTheMouseLeaves)
{
    ParamEditor* const detune = editor_of(Synth::MDTN);
    hover_knob(*detune);
    ASSERT_TRUE(detune->get_knob()->is_editing());

    set_param(Synth::MDTN, 0.75);
    tick(3);

    EXPECT_NE(detune->get_ratio(), 0.75);
    EXPECT_EQ(synth->get_message_queue_size(), 62u) << "every editor but the edited one";

    synth->process_messages();
    // Moves the mouse far away from the knob, which ends the editing; the next full refresh then
    // includes this editor again.
    display.move_mouse(970, 590);
    tick(3);

    EXPECT_DOUBLE_EQ(detune->get_ratio(), 0.75);
}


TEST_F(Editor, HiddenTabsAreNotRefreshed)
{
    click_tab(Artwork::ABOUT_TAB);
    // Six ticks hold two full refreshes, so an editor on a hidden tab would have had two chances
    // to send a request.
    tick(6);

    EXPECT_EQ(synth->get_message_queue_size(), 0u);
}


TEST_F(Editor, StopsTouchingASynthesizerThatNoLongerLives)
{
    // From here on the editor has to take its synthesizer pointer as dangling. It is expected to
    // hide itself and to stop asking for values, although in this test the object still exists.
    GUI::synth_check = no_synth_lives;
    tick(3);

    EXPECT_EQ(synth->get_message_queue_size(), 0u);
    EXPECT_FALSE(gui->get_background()->get_platform().get_window()->is_visible());
}


/* Layouts */

TEST_F(Editor, EveryParameterHasExactlyOneEditorLabelledWithItsName)
{
    // A multiset, because a plain set would swallow an identifier that occurs on two tabs.
    std::multiset<int> ids;
    // The counts add up to 63 + 25 + 60 + 60 + 64 = 272. Together with the count of one for each
    // identifier below, no editor can be missing or left over.
    int const expected_counts[5] = {63, 25, 60, 60, 64};

    for (int tab = 0; tab != 5; ++tab) {
        std::vector<ParamEditor*> const& editors = body(tab)->get_param_editors();

        EXPECT_EQ(int(editors.size()), expected_counts[tab]) << Artwork::TAB_NAMES[tab];

        for (ParamEditor* const editor : editors) {
            ids.insert(editor->get_param_id());
            EXPECT_STREQ(editor->get_text(), GUI::PARAMS[editor->get_param_id()]);
        }
    }

    for (int id = 0; id != GUI::PARAMS_COUNT; ++id) {
        EXPECT_EQ(ids.count(id), 1u) << id;
    }

    EXPECT_STREQ(editor_of(57)->get_text(), "Distortaion Gain (%)");
}


// Checks each pair of editors on the same tab once, by starting the inner loop behind the outer
// one. Editors on different tabs may share a place, since one body shows at a time.
TEST_F(Editor, EditorsStayInsideTheirBodyAndNeverOverlap)
{
    for (int tab = 0; tab != 5; ++tab) {
        std::vector<ParamEditor*> const& editors = body(tab)->get_param_editors();

        for (std::size_t i = 0; i != editors.size(); ++i) {
            ParamEditor const& a = *editors[i];

            SCOPED_TRACE(a.get_param_id());
            EXPECT_GE(a.get_left(), 0);
            EXPECT_GE(a.get_top(), 0);
            EXPECT_LE(a.get_left() + a.get_width(), Layout::BODY_WIDTH);
            EXPECT_LE(a.get_top() + a.get_height(), Layout::BODY_HEIGHT);
            EXPECT_EQ(a.get_width(), 58);
            EXPECT_EQ(a.get_height(), 100);

            for (std::size_t j = i + 1; j != editors.size(); ++j) {
                ParamEditor const& b = *editors[j];
                // Two rectangles are apart when one lies entirely left of, right of, above or
                // below the other. Touching edges are allowed: the editors at left 87 and 145 meet
                // at 87 + 58 = 145.
                bool const apart = (a.get_left() + 58 <= b.get_left() || b.get_left() + 58 <= a.get_left() || a.get_top() + 100 <= b.get_top() || b.get_top() + 100 <= a.get_top());

                EXPECT_TRUE(apart) << "overlaps " << b.get_param_id();
            }
        }
    }
}


TEST_F(Editor, EditorsStandWhereTheLayoutPutsThem)
{
    struct Place
    {
            int id;
            int left;
            int top;
            int tab;
    };

    // Positions are relative to the body, not to the window. Neighbours in a row stand one editor
    // width apart: identifier 199 is at 74 and 205, six places on, at 74 + 6 * 58 = 422.
    Place const places[] = {
        {255, 14, 34, 0},
        {0, 14, 140, 0},
        {3, 14, 458, 0},
        {256, 87, 36, 0},
        {7, 145, 36, 0},
        {12, 667, 36, 0},
        {258, 735, 36, 0},
        {26, 909, 36, 0},
        {14, 116, 168, 0},
        {23, 638, 168, 0},
        {259, 735, 168, 0},
        {29, 909, 168, 0},
        {257, 87, 316, 0},
        {33, 145, 316, 0},
        {260, 735, 316, 0},
        {40, 116, 448, 0},
        {261, 735, 448, 0},
        {55, 909, 448, 0},
        {56, 74, 57, 1},
        {57, 237, 57, 1},
        {262, 385, 57, 1},
        {60, 559, 57, 1},
        {263, 690, 57, 1},
        {63, 864, 57, 1},
        {64, 258, 242, 1},
        {71, 664, 242, 1},
        {72, 287, 428, 1},
        {78, 635, 428, 1},
        {79, 21, 44, 2},
        {81, 137, 44, 2},
        {82, 21, 164, 2},
        {84, 137, 164, 2},
        {85, 211, 44, 2},
        {109, 21, 324, 2},
        {133, 781, 324, 2},
        {138, 897, 444, 2},
        {139, 37, 44, 3},
        {140, 95, 44, 3},
        {143, 153, 44, 3},
        {146, 211, 44, 3},
        {148, 269, 44, 3},
        {141, 37, 164, 3},
        {142, 95, 164, 3},
        {144, 153, 164, 3},
        {145, 211, 164, 3},
        {147, 269, 164, 3},
        {149, 343, 44, 3},
        {189, 649, 324, 3},
        {264, 16, 32, 4},
        {199, 74, 32, 4},
        {205, 422, 32, 4},
        {265, 496, 32, 4},
        {266, 16, 172, 4},
        {271, 496, 452, 4},
        {254, 902, 452, 4},
    };

    for (Place const& place : places) {
        SCOPED_TRACE(place.id);
        ParamEditor const* const editor = editor_of(place.id);

        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->get_left(), place.left);
        EXPECT_EQ(editor->get_top(), place.top);
        // The parent is compared too, because the same coordinates could occur on another tab.
        EXPECT_EQ(editor->get_parent(), body(place.tab));
    }
}


TEST_F(Editor, SynthTabBeginsWithThePatchButtons)
{
    // The order of the children is part of what is tested: other tests find the import button as
    // child 0 and the export button as child 1.
    std::vector<WidgetBase*> const& children = gui->get_synth_body()->get_children();

    ASSERT_GE(children.size(), 2u);

    struct Button
    {
            char const* label;
            int left;
            WidgetBase::Type type;
    };
    Button const buttons[2] = {
        {"Import Patch", 7, WidgetBase::IMPORT_PATCH_BUTTON},
        {"Export Patch", 45, WidgetBase::EXPORT_PATCH_BUTTON},
    };

    for (int i = 0; i != 2; ++i) {
        SCOPED_TRACE(buttons[i].label);
        EXPECT_STREQ(children[i]->get_text(), buttons[i].label);
        EXPECT_EQ(children[i]->get_type(), buttons[i].type);
        EXPECT_EQ(children[i]->get_left(), buttons[i].left);
        EXPECT_EQ(children[i]->get_top(), 2);
        EXPECT_EQ(children[i]->get_width(), 32);
        EXPECT_EQ(children[i]->get_height(), 32);
    }

    // The first parameter editor follows directly after the two buttons, so nothing else was
    // inserted between them.
    EXPECT_EQ(children[2], gui->get_synth_body()->get_param_editors()[0]);
}


TEST_F(Editor, OptionEditorsNameTheirValues)
{
    struct Case
    {
            int first_id;
            int last_id;
            char const* const* options;
            int count;
    };

    // Both ends of a range are included, so 255 to 255 is the single mode editor. The identifiers
    // from 255 up are the ones with named values.
    Case const cases[] = {
        {255, 255, GUI::MODES, 14},
        {256, 257, GUI::WAVEFORMS, 10},
        {258, 263, GUI::BIQUAD_FILTER_TYPES, 7},
        {264, 271, GUI::WAVEFORMS, 10},
    };

    for (Case const& c : cases) {
        for (int id = c.first_id; id <= c.last_id; ++id) {
            SCOPED_TRACE(id);
            ParamEditor const* const editor = editor_of(id);

            // Compares the addresses of the tables: the editor has to refer to the shared table
            // and not to a copy with the same texts.
            EXPECT_EQ(editor->get_options(), c.options);
            EXPECT_EQ(editor->get_number_of_options(), c.count);
            // An editor has either named values or a number format. The null format here matches
            // the null options that the numeric editors are expected to have.
            EXPECT_EQ(editor->get_format(), nullptr);
            EXPECT_EQ(editor->get_value_font_size(), 10);
            EXPECT_EQ(editor->get_controller_choices(), 73);
        }
    }

    EXPECT_STREQ(editor_of(255)->get_value_str(), "Mix&Mod");
    EXPECT_STREQ(editor_of(258)->get_value_str(), "LP");
}


TEST_F(Editor, NumericEditorsFormatAndScaleByTheirUnit)
{
    struct Case
    {
            int id;
            char const* format;
            double scale;
    };

    // The scale multiplies the synthesizer's display value before it is formatted. With 0.01 and
    // "%.f" a value of 1200 becomes "12"; with 360 and "%.1f" a value of 0.5 becomes "180.0".
    Case const cases[] = {
        {0, "%.2f", 100.0},
        {1, "%.2f", 20.0},
        {2, "%.2f", 1.0 / 48.0},
        {3, "%.2f", 100.0 / 3.0},
        {4, "%.2f", 100.0},
        {6, "%.2f", 100.0 / 5.5},
        {32, "%.2f", 100.0 / 5.5},
        {7, "%.3f", 1.0},
        {8, "%.2f", 1.0},
        {9, "%.f", 0.01},
        {35, "%.f", 0.01},
        {10, "%.2f", 1.0},
        {24, "%.1f", 1.0},
        {25, "%.2f", 1.0},
        {26, "%.2f", 1.0},
        {58, "%.1f", 1.0},
        {64, "%.3f", 1.0},
        {66, "%.1f", 1.0},
        {67, "%.2f", 1.0},
        {79, "%.2f", 100.0},
        {141, "%.3f", 1.0},
        {199, "%.2f", 1.0},
        {206, "%.2f", 1.0},
        {200, "%.1f", 360.0},
        {203, "%.2f", 200.0},
        {252, "%.2f", 200.0},
        {204, "%.2f", 100.0},
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        ParamEditor const* const editor = editor_of(c.id);

        // Stops before EXPECT_STREQ, which would accept a null format as just another unequal text
        // and hide which kind of editor this is.
        ASSERT_NE(editor->get_format(), nullptr);
        EXPECT_STREQ(editor->get_format(), c.format);
        EXPECT_DOUBLE_EQ(editor->get_scale(), c.scale);
        EXPECT_EQ(editor->get_options(), nullptr);
        EXPECT_EQ(editor->get_value_font_size(), 11);
    }
}


TEST_F(Editor, ValueTextsShowTheScaledDisplayValue)
{
    // The ratio at which a (linear) parameter shows the given display value.
    auto ratio_of = [&](int const id, double const value) {
        // Reads the two ends of the range from the synthesizer and inverts the straight line
        // between them. In a range from -2 to 6, for example, the value 0 gives (0 + 2) / 8 =
        // 0.25. It does not hold for a parameter with a curved scale.
        double const minimum = synth->float_param_ratio_to_display_value(Synth::ParamId(id), 0.0);
        double const maximum = synth->float_param_ratio_to_display_value(Synth::ParamId(id), 1.0);

        return (value - minimum) / (maximum - minimum);
    };

    struct Case
    {
            int id;
            double display_value;
            char const* text;
    };

    Case const cases[] = {
        {Synth::MDTN, 1200.0, "12"},  // a detune of 1200 cents: semitones without decimals
        {Synth::L1PHS, 0.5, "180.0"}, // half a period: degrees
    };

    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        ParamEditor const* const editor = editor_of(c.id);
        double const ratio = ratio_of(c.id, c.display_value);
        char text[32];

        // Checks the formatting function by itself first. The null table with 0 entries makes it
        // format a number. The second half then checks that the text reaches the editor through a
        // refresh.
        GUI::param_ratio_to_str(
            *synth, c.id, ratio, editor->get_scale(), editor->get_format(), nullptr, 0, text, sizeof(text)
        );
        EXPECT_STREQ(text, c.text);

        set_param(c.id, ratio);
        // Only the shown tab is refreshed, so the editor's tab has to be opened before ticking.
        // The two cases live on the synth and the LFO tab, which is all this expression tells
        // apart.
        click_tab(editor->get_parent() == gui->get_synth_body() ? 0 : Artwork::LFOS_TAB);
        tick(3);
        EXPECT_STREQ(editor->get_value_str(), c.text);
    }
}


TEST_F(Editor, ControllerChoicesFollowWhatEachParameterCanFollow)
{
    // The order of these conditions matters. Identifiers from 255 up would also pass "id >= 199",
    // and those from 199 up would also pass "id >= 79". Identifier 139, for example, falls through
    // the first two and gets 83.
    auto expected = [](int const id) {
        if (id >= 255)
            return 73;
        if (id == 0 || (id >= 56 && id <= 78) || id >= 199)
            return 91;
        if (id >= 79)
            return 83;

        // Each of these has a counterpart 26 identifiers further on with the same limit: 7 and 33,
        // for example. The remaining low identifiers can follow everything and get all 97 rows.
        int const flexible_only[] = {5, 7, 8, 9, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};

        for (int const base : flexible_only) {
            if (id == base || id == base + 26)
                return 83;
        }

        return 97;
    };

    for (int id = 0; id != GUI::PARAMS_COUNT; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(editor_of(id)->get_controller_choices(), expected(id));
    }
}


// The pair holds a parameter identifier and the number of selector rows that have to be offered
// for it.
class SelectorRows : public Editor, public ::testing::WithParamInterface<std::pair<int, int>>
{
};


TEST_P(SelectorRows, OpenedFromAnEditorOffersItsChoicesOnly)
{
    int const param_id = GetParam().first;
    int const offered = GetParam().second;
    ParamEditor* const editor = editor_of(param_id);
    int tab = 0;

    // Finds the tab through the parent of the editor. The loop ends because a parameter editor's
    // parent is one of the bodies; a null editor would not get this far.
    while (editor->get_parent() != body(tab)) {
        ++tab;
    }

    click_tab(tab);
    display.click_at(screen_x(*editor, 29), screen_y(*editor, 72)); // the controller box

    ControllerSelector* const selector = gui->get_controller_selector();
    ASSERT_TRUE(selector->get_platform().get_window()->is_visible());
    // The selector takes the place of the tab instead of lying over a body that is still visible.
    EXPECT_FALSE(body(tab)->get_platform().get_window()->is_visible());

    for (int row = 0; row != GUI::CONTROLLERS_COUNT; ++row) {
        // Offered rows are the first ones of the common list, so a single number is enough to say
        // which are visible.
        EXPECT_EQ(
            selector->get_row(row)->get_platform().get_window()->is_visible(), row < offered
        ) << row;
    }
}


INSTANTIATE_TEST_SUITE_P(
    Parameters,
    SelectorRows,
    ::testing::Values(
        std::make_pair(int(Synth::MODE), 73),
        std::make_pair(139, 83), // an envelope's amount
        std::make_pair(199, 91), // an LFO's frequency
        std::make_pair(1, 97)    // phase modulation
    )
);


/* About */

TEST_F(Editor, AboutTextHasTwentyOneLinesEndingWithAnEmptyOne)
{
    // There is one line more than there are line ends, so the text has 20 of them and its final
    // one produces the empty last line. An empty text still gives one line, and two line ends in a
    // row give an empty line between.
    std::vector<std::string> const lines = AboutText::split_lines(AboutText::TEXT);

    ASSERT_EQ(lines.size(), 21u);
    EXPECT_EQ(lines[0], "QUIRN (version 1.1.2)");
    EXPECT_EQ(lines[10], "Hold down the \"Control\" key while adjusting a knob");
    EXPECT_EQ(lines[19], "at 44.1 kHz sample rate.");
    EXPECT_EQ(lines[20], "");
    EXPECT_EQ(AboutText::split_lines("").size(), 1u);
    EXPECT_EQ(AboutText::split_lines("a\n\nb").size(), 3u);
}


// The parameter says whether the editor is built with the logo.
class AboutTab : public Editor, public ::testing::WithParamInterface<bool>
{
    protected:
        void SetUp() override
        {
            build(GetParam());
        }

        AboutText* about_text() const
        {
            // The about text is the first child of its body. at() throws when there are no
            // children, and a child of another type gives null, which the test asserts against.
            return dynamic_cast<AboutText*>(gui->get_about_body()->get_children().at(0));
        }
};


TEST_P(AboutTab, LinesStepDownTheTextColumnWithTheLogoBesideThem)
{
    bool const has_logo = GetParam();
    AboutText* const text = about_text();
    ASSERT_NE(text, nullptr);

    EXPECT_FALSE(text->get_platform().get_window()->has_tooltip());
    EXPECT_EQ(text->get_left(), 10);
    EXPECT_EQ(text->get_top(), 10);
    EXPECT_EQ(text->get_logo() != nullptr, has_logo);

    click_tab(Artwork::ABOUT_TAB);
    display.render();

    std::vector<int> tops;
    std::vector<HeadlessDrawCall> logos;

    for (HeadlessDrawCall const& call : text->get_platform().get_draw_calls()) {
        if (call.kind == HeadlessDrawCall::DRAW_TEXT) {
            tops.push_back(call.top);
            // With the logo the text column runs from 330 to 330 + 630 = 960, without it from 0 to
            // 960. Either way it ends at the same right edge.
            EXPECT_EQ(call.left, has_logo ? 330 : 0);
            EXPECT_EQ(call.width, has_logo ? 630 : 960);
            EXPECT_EQ(call.height, 25);
            EXPECT_EQ(call.font_size, 14);
            EXPECT_EQ(call.padding, 10);
            EXPECT_EQ(call.alignment, WidgetBase::CENTER);
            EXPECT_EQ(call.color, GUI::TEXT_COLOR);
        } else if (call.kind == HeadlessDrawCall::DRAW_IMAGE) {
            logos.push_back(call);
        }
    }

    // Lines follow each other at a distance of 25 or of 12 pixels, as from 48 to 73 and from 73 to
    // 85. Where it is 12, the 25-pixel boxes overlap: the one at 73 reaches down to 98.
    std::vector<int> const expected_tops = {
        23,
        48,
        73,
        85,
        97,
        109,
        134,
        146,
        171,
        196,
        208,
        233,
        258,
        270,
        295,
        307,
        332,
        344,
        369,
        394,
        419,
    };
    EXPECT_EQ(tops, expected_tops);

    ASSERT_EQ(logos.size(), has_logo ? 1u : 0u);

    if (has_logo) {
        // 5 + 320 leaves another 5 pixels before the text column at 330, so the logo is centred in
        // the space beside the text.
        EXPECT_EQ(logos[0].left, 5);
        EXPECT_EQ(logos[0].top, 123);
        EXPECT_EQ(logos[0].width, 320);
        EXPECT_EQ(logos[0].height, 299);
        EXPECT_LE(logos[0].left + logos[0].width, 330) << "the logo stays left of the text";
    }
}


INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutLogo,
    AboutTab,
    ::testing::Bool(),
    [](::testing::TestParamInfo<bool> const& info) {
        return std::string(info.param ? "WithLogo" : "WithoutLogo");
    }
);


/* Patch files */

class PatchFiles : public Editor
{
    protected:
        PatchFiles()
            : folder(temporary_folder())
        {
        }

        ~PatchFiles() override
        {
            std::string const command = "rm -rf '" + folder + "'";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }

        void click_import(std::string const& path)
        {
            // The script has to know the path before the click, because the chooser runs inside
            // the click. The point is the centre of the 32-pixel button at (7, 2) in the body. An
            // import queues its changes, so callers still have to process the messages.
            dialog_script.path = path;
            display.click_at(7 + 16, Layout::BODY_TOP + 2 + 16);
        }

        void click_export(std::string const& path)
        {
            dialog_script.path = path;
            // The export button stands at left 45 in the same row and has the same size, hence the
            // same 16 to its centre.
            display.click_at(45 + 16, Layout::BODY_TOP + 2 + 16);
        }

        std::string const folder;
};


TEST_F(PatchFiles, ExportThenImportRestoresRatiosAndControllers)
{
    std::string const path = folder + "/round trip.quirn";

    set_param(Synth::MVOL, 0.3);
    assign(Synth::CAMP, Synth::ENVELOPE_2);
    click_export(path);

    EXPECT_EQ(dialog_script.last_kind, PatchDialogs::SAVE_PATCH);
    EXPECT_EQ(read_text_file(path), Serializer::serialize(synth.get()));

    // Moves both settings away from the exported ones; without this the import could do nothing
    // and the test would still pass.
    set_param(Synth::MVOL, 0.9);
    assign(Synth::CAMP, Synth::NO_CONTROLLER);
    click_import(path);

    EXPECT_EQ(dialog_script.last_kind, PatchDialogs::OPEN_PATCH);
    synth->process_messages();

    // The ratio has travelled through decimal text, so the last bits may differ.
    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MVOL), 0.3, 1e-14);
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::CAMP), Synth::ENVELOPE_2);

    tick(3);
    EXPECT_NEAR(editor_of(Synth::MVOL)->get_ratio(), 0.3, 1e-14);
    EXPECT_STREQ(editor_of(Synth::CAMP)->get_controller_str(), "ENV 2");
}


TEST_F(PatchFiles, CancellingEitherDialogChangesAndWritesNothing)
{
    std::string const path = folder + "/untouched.quirn";
    write_text_file(path, "keep me");
    // The scripted chooser still hands out the path, so an export or import that ignored the
    // answer would be caught.
    dialog_script.answer = false;

    click_export(path);
    click_import(path);

    EXPECT_EQ(dialog_script.calls, 2);
    EXPECT_EQ(read_text_file(path), "keep me");
    EXPECT_EQ(synth->get_message_queue_size(), 0u);
}


TEST_F(PatchFiles, ExportReplacesTheWholeFileAndLeavesNoTemporaryFile)
{
    std::string const path = folder + "/existing.quirn";
    // Far longer than the new text. An export that wrote over the old file without shortening it
    // would leave x's behind the patch, and the comparison would fail.
    write_text_file(path, std::string(600000, 'x'));

    click_export(path);

    EXPECT_EQ(read_text_file(path), Serializer::serialize(synth.get()));
    // The new text is written under another name first and then put in place, so the listing has
    // to show the final name alone.
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"existing.quirn"});
}


TEST_F(PatchFiles, FailedExportKeepsWhatIsThereAndCleansUp)
{
    // A folder cannot be replaced by a file: the last step of the export fails.
    std::string const path = folder + "/a folder";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    write_text_file(path + "/inside", "still here");

    click_export(path);
    EXPECT_EQ(read_text_file(path + "/inside"), "still here");
    // The temporary file of the failed export would stand beside the folder, so the listing has to
    // show that it was removed.
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"a folder"});

    // Nor can a file be written into a folder that does not exist.
    EXPECT_FALSE(PatchFile::write(folder + "/missing/patch.quirn", "text"));
}


TEST_F(PatchFiles, ReadsAtMostTheFirst262144Bytes)
{
    std::string const path = folder + "/large.quirn";
    std::string content(300000, ';');
    // Index 262143 is the last byte within the limit and 262144 the first beyond it. A limit that
    // is off by one in either direction changes the size or the last character.
    content[262143] = 'A';
    content[262144] = 'B';
    write_text_file(path, content);

    std::string text;
    ASSERT_TRUE(PatchFile::read(path, text));
    EXPECT_EQ(text.size(), 262144u);
    EXPECT_EQ(text.back(), 'A');

    EXPECT_FALSE(PatchFile::read(folder + "/missing.quirn", text));
}


TEST_F(PatchFiles, AFileOfFourGibibytesOrMoreIsReadFromItsStart)
{
    std::string const path = folder + "/huge.quirn";
    write_text_file(path, "[quirn]\r\nMVOL = 0.25\r\n");
    // The low 32 bits of this size are just 10. A reader that kept the size in 32 bits would stop
    // after ten bytes instead of at MAX_SIZE.
    ASSERT_EQ(truncate(path.c_str(), (off_t)(1ull << 32) + 10), 0); // sparse: costs no space

    std::string text;
    ASSERT_TRUE(PatchFile::read(path, text));
    EXPECT_EQ(text.size(), PatchFile::MAX_SIZE);
    EXPECT_EQ(text.compare(0, 7, "[quirn]"), 0);
}


TEST_F(PatchFiles, EmptyFileBringsBackTheDefaults)
{
    std::string const path = folder + "/empty.quirn";
    write_text_file(path, "");
    // Both the value and the controller are changed, as an import that reset one and forgot the
    // other has to fail.
    set_param(Synth::MVOL, 0.1);
    assign(Synth::MVOL, Synth::LFO_2);

    click_import(path);
    synth->process_messages();

    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MVOL), synth->get_param_default_ratio(Synth::MVOL));
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::MVOL), Synth::NO_CONTROLLER);
}


TEST_F(PatchFiles, AFileThatIsNoPatchIsRefusedAndTheSoundStays)
{
    std::string const path = folder + "/notes.txt";
    // The first line is a valid setting, but the "[quirn]" line is missing. The file has to be
    // refused as a whole and not applied as far as it can be understood. An empty file, by
    // contrast, is accepted.
    write_text_file(path, "MVOL = 0.5\r\nthis is a shopping list\r\n");
    set_param(Synth::MVOL, 0.1);

    click_import(path);

    // Checked before the queue is processed, so that even a message without an audible effect
    // would be noticed.
    EXPECT_EQ(synth->get_message_queue_size(), 0u);
    synth->process_messages();
    EXPECT_DOUBLE_EQ(synth->get_param_ratio_atomic(Synth::MVOL), 0.1);
}


TEST_F(PatchFiles, ImportRefreshesAKnobEvenWhileTheMouseRestsOnIt)
{
    ParamEditor* const volume = editor_of(Synth::MVOL);
    hover_knob(*volume);
    ASSERT_TRUE(volume->get_knob()->is_editing());

    std::string const path = folder + "/patch.quirn";
    write_text_file(path, "[quirn]\r\nMVOL = 0.125\r\n");
    click_import(path);

    // Import has to end the editing state itself. As long as it lasted, the refresh would leave
    // this knob out and it would go on showing the old value.
    EXPECT_FALSE(volume->get_knob()->is_editing());

    synth->process_messages();
    tick(3);
    EXPECT_DOUBLE_EQ(volume->get_ratio(), 0.125);
}


TEST_F(PatchFiles, EditorClosedDuringTheDialogIsDeletedAfterItReturns)
{
    std::string const path = folder + "/patch.quirn";
    write_text_file(path, "[quirn]\r\nMVOL = 0.125\r\n");

    // The fixture gives up ownership, since GUI::release() is going to take the editor over. From
    // here on delete_released_editors() deletes it, and a gui.reset() in the fixture finds
    // nothing.
    GUI* const editor = gui.release();
    dialog_script.release_during_dialog = editor;
    click_import(path);

    // Still there, hidden, and nothing imported; gone once the message loop comes round.
    EXPECT_TRUE(editor->is_released());
    EXPECT_FALSE(editor->get_background()->get_platform().get_window()->is_visible());
    EXPECT_EQ(synth->get_message_queue_size(), 0u);
    EXPECT_FALSE(display.get_host_window()->get_children().empty());

    tick(3);
    EXPECT_EQ(synth->get_message_queue_size(), 0u) << "a closing editor refreshes nothing";

    GUI::delete_released_editors();
    EXPECT_TRUE(display.get_host_window()->get_children().empty());
}


TEST_F(PatchFiles, NoDialogOpensForASynthesizerThatNoLongerLives)
{
    GUI::synth_check = no_synth_lives;
    click_import(folder + "/whatever.quirn");
    click_export(folder + "/whatever.quirn");

    // The check has to come before the dialog: a dialog opened for a dead synthesizer would have
    // nothing to save or to load into.
    EXPECT_EQ(dialog_script.calls, 0);
    EXPECT_TRUE(files_in(folder).empty());
}


/* The editor view */

#ifdef QUIRN_HAS_EDITOR_VIEW

class EditorView : public ::testing::Test
{
    protected:
        // Both objects are reference counted and start with one reference held by this fixture,
        // which is why they are released and not deleted.
        EditorView()
            : processor(new Vst3Plugin::Processor()),
              view(new Vst3Plugin::GUI(nullptr))
        {
            // The getter is const while the editor has to send messages, hence the cast. The
            // processor keeps owning the synthesizer.
            view->set_synth(const_cast<Synth*>(&processor->get_synth()));
        }

        ~EditorView() override
        {
            // The view goes first, because its editor uses the synthesizer inside the processor.
            view->release();
            processor->release();
            GUI::synth_check = nullptr;
        }

        void* parent() { return display.get_host_window(); }

        std::size_t host_children() { return display.get_host_window()->get_children().size(); }

        HeadlessDisplay display;
        Vst3Plugin::Processor* processor;
        Vst3Plugin::GUI* view;
};


TEST_F(EditorView, SupportsOnlyTheHwndPlatformType)
{
    EXPECT_EQ(view->isPlatformTypeSupported("HWND"), Steinberg::kResultTrue);

    // The comparison is by exact text, so lower case does not count, and a null type is refused
    // instead of being read.
    for (char const* const type : {"hwnd", "", "NSView", "X11EmbedWindowID"}) {
        EXPECT_EQ(view->isPlatformTypeSupported(type), Steinberg::kResultFalse) << type;
    }

    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), Steinberg::kResultFalse);
}


TEST_F(EditorView, IsAFixedSizeThatCannotBeResized)
{
    Steinberg::ViewRect size;
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultTrue);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, 980);
    EXPECT_EQ(size.bottom, 600);
    EXPECT_EQ(view->canResize(), Steinberg::kResultFalse);

    Steinberg::ViewRect larger(0, 0, 1200, 800);
    // A host may announce a size without having asked. The view must keep reporting its own, or
    // the host would lay out space that the editor never fills.
    view->onSize(&larger);
    ASSERT_EQ(view->getSize(&size), Steinberg::kResultTrue);
    EXPECT_EQ(size.getWidth(), 980);
    EXPECT_EQ(size.getHeight(), 600);
}


TEST_F(EditorView, AttachingBuildsAFreshEditorEachTimeAndRemovingDeletesIt)
{
    ASSERT_EQ(view->attached(parent(), "HWND"), Steinberg::kResultOk);
    GUI const* const first = view->get_editor();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(host_children(), 1u);
    EXPECT_TRUE(first->get_background()->get_platform().get_window()->is_visible());

    EXPECT_EQ(view->removed(), Steinberg::kResultOk);
    EXPECT_EQ(view->get_editor(), nullptr);
    EXPECT_EQ(host_children(), 0u);

    ASSERT_EQ(view->attached(parent(), "HWND"), Steinberg::kResultOk);
    // The new editor may well get the address of the deleted one, so a comparison with the first
    // pointer would prove nothing.
    EXPECT_NE(view->get_editor(), nullptr);
    EXPECT_EQ(host_children(), 1u);
}


TEST_F(EditorView, ASecondAttachReplacesTheEditorInsteadOfLeakingIt)
{
    view->attached(parent(), "HWND");
    // Some hosts may attach again without calling removed(). The view has to drop its first editor
    // then; otherwise the host window would end up with two children.
    view->attached(parent(), "HWND");

    EXPECT_NE(view->get_editor(), nullptr);
    EXPECT_EQ(host_children(), 1u);
}


TEST_F(EditorView, BuildsNothingForAWrongTypeOrANullParent)
{
    EXPECT_EQ(view->attached(parent(), "hwnd"), Steinberg::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, "HWND"), Steinberg::kResultFalse);

    EXPECT_EQ(view->get_editor(), nullptr);
    EXPECT_EQ(host_children(), 0u);
}


TEST_F(EditorView, BuildsNothingForASynthesizerThatIsNotAlive)
{
    // This synthesizer exists but belongs to no processor. The view has to rely on the check for
    // living synthesizers and not on the pointer being non-null.
    Synth stray;
    view->set_synth(&stray);
    view->attached(parent(), "HWND");

    EXPECT_EQ(view->get_editor(), nullptr);
    EXPECT_EQ(host_children(), 0u);
}


TEST_F(EditorView, ReleasingAnAttachedViewDeletesItsEditor)
{
    view->attached(parent(), "HWND");
    ASSERT_EQ(host_children(), 1u);

    view->release();
    // The destructor of the fixture releases whatever this pointer holds, so it needs a valid view
    // again after the one above is gone.
    view = new Vst3Plugin::GUI(nullptr); // for the fixture to release

    EXPECT_EQ(host_children(), 0u);
}

#endif

#endif


#ifdef _WIN32

/*
 * The same editor on real windows (under wine with a virtual X display): clicks, wheel and
 * drags are sent as window messages, and what the windows show is read back as pixels.
 */

namespace
{

LRESULT CALLBACK host_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcW(window, message, wparam, lparam);
}

// Opens a top-level window whose client area has the size of the editor. Gives null when the class
// or the window cannot be created, which callers treat as "no display" and skip.
HWND create_host_window()
{
    // A window class can be registered once per name in a process. The static makes the later
    // fixtures reuse the first registration instead of failing on a second one.
    static ATOM const window_class = []() {
        WNDCLASSW record;
        ZeroMemory(&record, sizeof(record));
        record.lpfnWndProc = host_window_procedure;
        record.hInstance = GetModuleHandleW(nullptr);
        record.lpszClassName = L"QUIRNTestHost";
        record.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);

        return RegisterClassW(&record);
    }();

    if (window_class == 0) {
        return nullptr;
    }

    RECT rect = {0, 0, 980, 600};
    // Enlarges the rectangle by frame and title bar; passing 980 by 600 directly would leave a
    // smaller client area and cut off the editor.
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);

    return CreateWindowExW(
        0, L"QUIRNTestHost", L"QUIRN editor test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr
    );
}

/// The whole editor in a host window as it is on screen, 0xRRGGBB pixels.
Artwork::Canvas editor_picture(HWND const host)
{
    // Repaints the host and its children at once, so that the copy below does not catch stale or
    // half-drawn windows.
    RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    TestWin32::pump(30);

    Artwork::Canvas canvas(980, 600, 0);
    HDC const window_dc = GetDC(host);
    HDC const memory_dc = CreateCompatibleDC(window_dc);

    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = 980;
    // A negative height stores the rows from top to bottom. Without it the picture would be upside
    // down and y * 980 + x would address the wrong row.
    info.bmiHeader.biHeight = -600;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    void* bits = nullptr;
    HBITMAP const bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ const old = SelectObject(memory_dc, bitmap);

    BitBlt(memory_dc, 0, 0, 980, 600, window_dc, 0, 0, SRCCOPY);
    // GDI may hold back drawing calls in a batch. The bits are read directly below, so the copy
    // has to be finished first.
    GdiFlush();

    for (int y = 0; y != 600; ++y) {
        for (int x = 0; x != 980; ++x) {
            // Four bytes per pixel need no padding at the end of a row. The top byte has no
            // defined content in this format and is masked away.
            canvas.set(x, y, ((std::uint32_t const*)bits)[y * 980 + x] & 0xFFFFFF);
        }
    }

    // A bitmap cannot be deleted while it is selected into a device context, so the old object
    // goes back first. The bits disappear with the bitmap; the canvas already has its own copy.
    SelectObject(memory_dc, old);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(host, window_dc);

    return canvas;
}


// Counts descendants at every depth, because EnumChildWindows() also visits the children of
// children. A whole editor therefore counts with its knobs, and zero means that nothing is left.
int count_child_windows(HWND const window)
{
    int count = 0;

    EnumChildWindows(
        window,
        [](HWND, LPARAM counter) -> BOOL {
            ++*(int*)counter;
            return TRUE;
        },
        (LPARAM)&count
    );

    return count;
}

struct WindowsDialogScript
{
        PatchFile::Path path;
        int calls = 0;
};

// The Windows counterpart of the dialog script above; this one has no way to cancel.
WindowsDialogScript windows_dialog_script;

bool windows_scripted_chooser(PatchDialogs::Kind, PatchFile::Path& path)
{
    ++windows_dialog_script.calls;
    path = windows_dialog_script.path;

    return true;
}

std::wstring temporary_folder_path()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD const length = GetTempPathW(MAX_PATH + 1, buffer);
    // GetTempPathW() returns a path that ends with a backslash, so the name can be appended
    // directly. The process identifier keeps two runs apart, while within a run each call gives
    // the same folder; creating it again fails without consequence.
    std::wstring folder(buffer, length);
    folder += L"quirn-editor-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);

    return folder;
}

}


// Owns a real top-level window with an editor inside. When no window can be opened, SetUp() skips
// the test before the synthesizer and the editor exist, and TearDown() still runs.
class RealWindows : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            host = create_host_window();

            if (host == nullptr) {
                GTEST_SKIP() << "no display to open windows on";
            }

            synth.reset(new Synth());
            gui.reset(new GUI(GetModuleHandleW(nullptr), host, synth.get(), true));
            gui->show();
            pump(120);
        }

        void TearDown() override
        {
            // The editor's windows are children of the host window, so the editor is deleted
            // before the host window is destroyed and takes them with it.
            gui.reset();
            PatchDialogs::chooser = nullptr;

            if (host != nullptr) {
                DestroyWindow(host);
            }
        }

        /// Lets the window system deliver what is due, timer ticks included.
        void pump(int const milliseconds)
        {
            TestWin32::pump(DWORD(milliseconds));
        }

        static HWND window_of(WidgetBase* const widget)
        {
            return (HWND)widget->get_platform_widget();
        }

        /// A single click: after a pause longer than a double click takes, so that it never
        /// passes for the second half of one.
        void click(WidgetBase* const widget, int const x, int const y)
        {
            pump(GetDoubleClickTime() + 50);

            HWND const window = window_of(widget);

            // The messages go straight to the widget's own window, with coordinates relative to
            // it, and are handled before SendMessageW() returns. The real mouse pointer plays no
            // part.
            SendMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
            SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
            SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        }

        /// The whole editor as it is on screen, 0xRRGGBB pixels.
        Artwork::Canvas screenshot() { return editor_picture(host); }

        // Leaves the picture in a folder below the current directory for a person to look at. A
        // file that cannot be written is passed over and does not fail the test.
        static void save(Artwork::Canvas const& canvas, std::string const& name)
        {
            CreateDirectoryA("screenshots", nullptr);
            std::vector<unsigned char> const bmp = canvas.to_bmp();
            std::FILE* const file = std::fopen(("screenshots/" + name + ".bmp").c_str(), "wb");

            if (file != nullptr) {
                std::fwrite(bmp.data(), 1, bmp.size(), file);
                std::fclose(file);
            }
        }

        ParamEditor* editor_of(TabBody* const body, int const param_id) const
        {
            for (ParamEditor* const editor : body->get_param_editors()) {
                if (editor->get_param_id() == param_id) {
                    return editor;
                }
            }

            return nullptr;
        }

        /// The frame of the free or controlled strip that an editor's knob shows, or -1.
        static int knob_frame(
            Artwork::Canvas const& canvas,
            ParamEditor const& editor,
            bool const is_controlled
        )
        {
            // The screenshot covers the whole window, so the offsets of the body, the editor and
            // the knob are added up to reach the knob's first pixel.
            int const left = editor.get_left() + Artwork::KNOB_LEFT_IN_EDITOR;
            int const top = Layout::BODY_TOP + editor.get_top() + Artwork::KNOB_TOP_IN_EDITOR;

            return TestBitmaps::knob_frame_shown(
                [&](int x, int y) { return canvas.get(left + x, top + y); }, is_controlled
            );
        }

        HWND host = nullptr;
        std::unique_ptr<Synth> synth;
        std::unique_ptr<GUI> gui;
};


TEST_F(RealWindows, EveryTabHeaderShowsItsTabAndEveryTabIsPhotographed)
{
    std::vector<WidgetBase*> const& children = gui->get_background()->get_children();
    ASSERT_EQ(children.size(), 13u);

    // The synth tab, number 0, is open at the start and therefore comes last; that way each click
    // really changes the tab.
    for (int tab : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(tab);
        click(children[6 + tab], 57, 14);
        pump(60);

        Artwork::Canvas const shot = screenshot();
        EXPECT_EQ(TestBitmaps::tab_shown([&](int x, int y) { return shot.get(x, y); }), tab);
        EXPECT_EQ(
            gui->get_background()->get_body(),
            dynamic_cast<TabSelector*>(children[6 + tab])->get_tab_body()
        );
        save(shot, Artwork::TAB_NAMES[tab]);
    }
}


TEST_F(RealWindows, WheelAndDragTurnAKnobAndTheValueReachesTheSynthesizer)
{
    ParamEditor* const volume = editor_of(gui->get_synth_body(), Synth::MVOL);
    ASSERT_NE(volume, nullptr);
    double const start = synth->get_param_ratio_atomic(Synth::MVOL);
    HWND const knob = window_of(volume->get_knob());

    SendMessageW(knob, WM_MOUSEMOVE, 0, MAKELPARAM(24, 24));
    // One wheel step is 120, and a step down lowers the ratio by 0.005. The casts keep the bits of
    // the negative number when it is packed into the upper half of the parameter.
    SendMessageW(knob, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-120), 0);
    synth->process_messages();
    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MVOL), start - 0.005, 1e-12);

    // The drag goes from y = 40 to y = 16, that is 24 pixels up, and 240 pixels stand for the
    // whole range: 24 / 240 adds 0.1.
    SendMessageW(knob, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(24, 40));
    SendMessageW(knob, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(24, 16));
    SendMessageW(knob, WM_LBUTTONUP, 0, MAKELPARAM(24, 16));
    SendMessageW(knob, WM_MOUSELEAVE, 0, 0);
    synth->process_messages();

    // The sum is limited to 1.0 because the knob stops at the end of its range, which a high
    // default volume could reach.
    double const expected = std::min(1.0, start - 0.005 + 24.0 / 240.0);
    EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MVOL), expected, 1e-12);

    Artwork::Canvas const shot = screenshot();
    // The ratio is mapped to frames 0 to 127 and rounded down: 0.5 gives 63.5 and so frame 63.
    EXPECT_EQ(knob_frame(shot, *volume, false), int(127.0 * expected));
    save(shot, "knob_turned");
}


TEST_F(RealWindows, KnobFollowsAControllerChosenFromTheSelectorWithinTwoTicks)
{
    ParamEditor* const amplitude = editor_of(gui->get_synth_body(), Synth::CAMP);
    ASSERT_NE(amplitude, nullptr);

    click(amplitude, 29, 72);
    ControllerSelector* const selector = gui->get_controller_selector();
    ASSERT_TRUE(IsWindowVisible(window_of(selector)));
    save(screenshot(), "controller_selector");

    click(selector->get_row(85), 20, 10); // "LFO 3"
    EXPECT_FALSE(IsWindowVisible(window_of(selector)));
    // The choice has just been queued by the editor. Without this call the published controller
    // would still be the old one.
    synth->process_messages();
    EXPECT_EQ(synth->get_param_controller_id_atomic(Synth::CAMP), Synth::LFO_3);

    // The controller moves the value; the editor's refresh asks for it and then shows it.
    synth->push_message(Synth::SET_PARAM, Synth::CAMP, 0.5, 0);
    synth->process_messages();
    /* Two timer ticks normally; a loaded machine may take longer, so wait for the frame. */
    for (int i = 0; i != 100 && knob_frame(screenshot(), *amplitude, true) != 63; ++i) {
        // Two timer intervals and 20 milliseconds to spare. Processing afterwards answers the
        // request that the refresh has queued in the meantime.
        pump(2 * 56 + 20);
        synth->process_messages();
    }

    Artwork::Canvas const shot = screenshot();
    EXPECT_EQ(knob_frame(shot, *amplitude, true), 63);
    EXPECT_STREQ(amplitude->get_controller_str(), "LFO 3");
}


TEST_F(RealWindows, PatchFilesWithAnyNameGoThroughTheWideFileFunctions)
{
    std::wstring const folder = temporary_folder_path();
    // Two names of 120 characters, plus separators and a file name of 22 with its backslash, make
    // 264 even without the temporary folder, which is beyond the MAX_PATH of 260.
    std::wstring long_folder = folder + L"\\" + std::wstring(120, L'l');
    CreateDirectoryW(long_folder.c_str(), nullptr);
    long_folder += L"\\" + std::wstring(120, L'm');
    // The prefix "\\?\" lifts the length limit of the file functions. The first level is short
    // enough to be created without it.
    CreateDirectoryW((L"\\\\?\\" + long_folder).c_str(), nullptr);

    // A name just short enough to be used as it is, whose temporary file's name is not.
    std::wstring const file_name = L"\\patch.quirn";
    // The number of n's is chosen so that the whole path, file name included, has MAX_PATH - 13 =
    // 247 characters, however long the temporary folder's own name is.
    std::wstring const near_limit_folder = folder + L"\\" + std::wstring(MAX_PATH - 13 - folder.size() - 1 - file_name.size(), L'n');
    CreateDirectoryW((L"\\\\?\\" + near_limit_folder).c_str(), nullptr);

    // One name with characters outside a single code page, one beyond the length limit and one
    // close below it.
    std::wstring const paths[] = {
        folder + L"\\patch \u00e9\u00fc\u4e2d\u6587.quirn",
        long_folder + L"\\long name patch.quirn",
        near_limit_folder + file_name,
    };

    PatchDialogs::chooser = windows_scripted_chooser;
    std::vector<WidgetBase*> const& buttons = gui->get_synth_body()->get_children();

    for (std::wstring const& path : paths) {
        SCOPED_TRACE(path.size());
        windows_dialog_script.path = path;

        synth->push_message(Synth::SET_PARAM, Synth::MVOL, 0.375, 0);
        synth->process_messages();
        click(buttons[1], 16, 16); // export

        std::string text;
        ASSERT_TRUE(PatchFile::read(path, text));
        EXPECT_EQ(text, Serializer::serialize(synth.get()));

        // Moves the volume away from the exported 0.375, so that the check after the import proves
        // that the file was really read.
        synth->push_message(Synth::SET_PARAM, Synth::MVOL, 0.875, 0);
        synth->process_messages();
        click(buttons[0], 16, 16); // import
        synth->process_messages();

        EXPECT_NEAR(synth->get_param_ratio_atomic(Synth::MVOL), 0.375, 1e-14);
        // RemoveDirectoryW() takes empty folders only, so each file has to go before the clean-up
        // below.
        DeleteFileW((L"\\\\?\\" + path).c_str());
    }

    // From the inside out: the folder of m's stands inside the folder of l's, which can be removed
    // only after it.
    RemoveDirectoryW((L"\\\\?\\" + long_folder).c_str());
    RemoveDirectoryW((L"\\\\?\\" + near_limit_folder).c_str());
    RemoveDirectoryW((folder + L"\\" + std::wstring(120, L'l')).c_str());
    RemoveDirectoryW(folder.c_str());
}

namespace
{

// A timer procedure gets no pointer of ours, so the editor to close and the finding are handed
// over in globals.
GUI* editor_to_close = nullptr;
bool dialog_was_open = false;

/// Finds an open file dialog of this thread.
BOOL CALLBACK find_dialog(HWND const window, LPARAM const found)
{
    char name[32];

    // "#32770" is the class name Windows gives its dialog boxes. A hidden one does not count, as
    // the dialog has to be really open when the editor is closed.
    if (GetClassNameA(window, name, sizeof(name)) > 0 && std::strcmp(name, "#32770") == 0 && IsWindowVisible(window)) {
        *(HWND*)found = window;

        return FALSE;
    }

    return TRUE;
}

// Looks at the top-level windows of the calling thread, so dialogs of other programs are not
// mistaken for ours. Gives null when there is none.
HWND open_dialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), find_dialog, (LPARAM)&found);

    return found;
}

/// Plays the host closing the editor while the file dialog is open.
void CALLBACK close_editor_during_dialog(HWND, UINT, UINT_PTR const timer, DWORD)
{
    if (open_dialog() == nullptr) {
        return; // not open yet: try again on the next tick
    }

    // The timer has to stop before the release: it would otherwise fire again, and the editor must
    // not be released twice.
    KillTimer(nullptr, timer);
    dialog_was_open = true;
    GUI::release(editor_to_close);
}

}


TEST_F(RealWindows, ClosingTheEditorClosesItsOpenFileDialogFirst)
{
    GUI* const editor = gui.release();
    editor_to_close = editor;
    dialog_was_open = false;
    // Without a window the given identifier is ignored and Windows makes up its own. The procedure
    // receives it as an argument and uses it to stop the timer.
    SetTimer(nullptr, 0, 200, close_editor_during_dialog);

    // The click opens the real dialog, whose own message loop runs the timer above.
    pump(GetDoubleClickTime() + 50);
    HWND const button = window_of(editor->get_synth_body()->get_children()[0]);
    // Posted and not sent, so that the click is handled from within pump() below, as a click from
    // a real message queue would be.
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(16, 16));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(16, 16));
    pump(400);

    // Closing the dialog and deleting the editor take several rounds of the message loop. The wait
    // ends as soon as the windows are gone, and after about 10 seconds at the latest.
    for (int i = 0; i != 100 && count_child_windows(host) != 0; ++i) {
        pump(100);
    }

    // Guards against a test that passes although the dialog did not appear at all.
    EXPECT_TRUE(dialog_was_open);
    EXPECT_EQ(open_dialog(), nullptr);
    EXPECT_EQ(count_child_windows(host), 0) << "the editor was deleted after its dialog";
}


TEST(WindowsPatchFile, AFileOfFourGibibytesOrMoreIsReadFromItsStart)
{
    std::wstring const path = temporary_folder_path() + L"\\huge.quirn";
    HANDLE const file = CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr
    );
    ASSERT_NE(file, INVALID_HANDLE_VALUE);

    DWORD written = 0;
    WriteFile(file, "[quirn]\r\n", 9, &written, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = (LONGLONG)(1ull << 32) + 10;
    // Setting the file pointer beyond the end and then marking the end there enlarges the file to
    // 4 GiB + 10 bytes without writing them.
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    // The file was opened without sharing, so the read below could not open it before this handle
    // is closed.
    CloseHandle(file);

    std::string text;
    ASSERT_TRUE(PatchFile::read(path, text));
    EXPECT_EQ(text.size(), PatchFile::MAX_SIZE);
    EXPECT_EQ(text.compare(0, 7, "[quirn]"), 0);

    DeleteFileW(path.c_str());
    // Calling the function again is fine: it names the same folder, which by now is empty.
    RemoveDirectoryW(temporary_folder_path().c_str());
}


#if defined(QUIRN_TEST_BUNDLE) && defined(QUIRN_HAS_HOST)

/*
 * The module as a host sees it: loaded from its bundle by our host, its controller asked for
 * the "editor" view, which is attached to a real window and driven by window messages. The
 * bitmaps come from the module's own resources, the values are read back from its state.
 */

namespace
{

// Carries the search into the enumeration and its result out again. The window stays null when
// nothing matches.
struct FoundWindow
{
        char const* text;
        int width;
        HWND window;
};

BOOL CALLBACK find_window_by_text_and_width(HWND const window, LPARAM const search)
{
    FoundWindow* const found = (FoundWindow*)search;
    char text[128] = "";
    RECT rect;

    GetWindowTextA(window, text, sizeof(text));
    GetWindowRect(window, &rect);

    // The text alone is not enough: a tab's header and body share it, and so do an editor and its
    // knob. The width tells them apart.
    if (std::strcmp(text, found->text) == 0 && rect.right - rect.left == found->width) {
        found->window = window;

        return FALSE;
    }

    return TRUE;
}

// Gives the first window at any depth that matches, or null; callers assert on it before sending
// messages.
HWND find_child(HWND const host, char const* const text, int const width)
{
    FoundWindow found = {text, width, nullptr};
    EnumChildWindows(host, find_window_by_text_and_width, (LPARAM)&found);

    return found.window;
}

/// The ratio of a parameter in a patch text ("NAME = 0.123...").
double ratio_in_patch(std::string const& patch, std::string const& name)
{
    // The leading line end ties the name to the start of a line, so "VOL" does not match inside
    // "MVOL". Line end, name and " = " are name.size() + 4 characters: for "\nMVOL = 0.25" the
    // number begins 8 characters on. A missing name gives -1, which no ratio can be.
    std::size_t const at = patch.find("\n" + name + " = ");

    return at == std::string::npos ? -1.0 : std::atof(patch.c_str() + at + name.size() + 4);
}

}


// Holds no synthesizer or editor object, because those live inside the loaded module. Tests find
// its windows by text and read its values from the saved state.
class ModuleEditor : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            host = create_host_window();

            if (host == nullptr) {
                GTEST_SKIP() << "no display to open windows on";
            }

            // Each step needs the one before it: the module is loaded, the instrument created from
            // it and started, and then its controller is asked for a view. An ASSERT that fails
            // leaves the view null, which TearDown() allows for.
            ASSERT_TRUE(module.load(QUIRN_TEST_BUNDLE)) << module.error();
            ASSERT_TRUE(instrument.create(module)) << instrument.error();
            ASSERT_TRUE(instrument.start(44100.0, 256)) << instrument.error();

            view = instrument.controller()->createView("editor");
            ASSERT_NE(view, nullptr);
        }

        void TearDown() override
        {
            if (view != nullptr) {
                // The view is taken off the host window and released before the instrument stops,
                // and the host window is destroyed last, when it has no editor in it any more.
                view->removed();
                view->release();
            }

            instrument.stop();

            if (host != nullptr) {
                DestroyWindow(host);
            }
        }

        void pump(int const milliseconds)
        {
            TestWin32::pump(DWORD(milliseconds));
        }

        /// Pixel of the editor as shown, 0xRRGGBB.
        std::uint32_t pixel(int const x, int const y)
        {
            RedrawWindow(host, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            pump(20);

            HDC const dc = GetDC(host);
            COLORREF const color = GetPixel(dc, x, y);
            ReleaseDC(host, dc);

            return (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
        }

        int shown_tab()
        {
            Artwork::Canvas const shot = editor_picture(host);

            return TestBitmaps::tab_shown([&](int x, int y) { return shot.get(x, y); });
        }

        double published(std::string const& name)
        {
            // Each call processes one block, so whatever the editor has queued up to now is part
            // of the state read next.
            instrument.process(256); // the audio thread applies what the editor queued
            std::string patch;
            EXPECT_TRUE(instrument.get_state(patch));

            return ratio_in_patch(patch, name);
        }

        HWND host = nullptr;
        // Stands before the instrument, so it is destroyed after it; the code of the module has to
        // stay loaded as long as the instrument exists.
        Host::Module module;
        Host::Instrument instrument;
        Steinberg::IPlugView* view = nullptr;
};


TEST_F(ModuleEditor, OpensInARealWindowWithItsOwnBitmapsAndSwitchesTabs)
{
    ASSERT_EQ(view->isPlatformTypeSupported("HWND"), Steinberg::kResultTrue);
    ASSERT_EQ(view->attached(host, "HWND"), Steinberg::kResultOk);
    pump(100);

    EXPECT_EQ(shown_tab(), Artwork::SYNTH_TAB);

    for (int tab : {1, 2, 3, 4, 5, 0}) {
        SCOPED_TRACE(tab);
        // The width picks the header and not the body of the same name.
        HWND const header = find_child(host, Artwork::TAB_NAMES[tab], Layout::TAB_SELECTOR_WIDTH);
        ASSERT_NE(header, nullptr);

        // The headers are different windows, but a pause longer than the double-click time keeps
        // each press a single click.
        pump(GetDoubleClickTime() + 50);
        SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 10));
        SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(50, 10));

        EXPECT_EQ(shown_tab(), tab);
    }
}


TEST_F(ModuleEditor, WheelAndDragOnAKnobReachTheSynthesizer)
{
    ASSERT_EQ(view->attached(host, "HWND"), Steinberg::kResultOk);
    pump(100);

    HWND const knob = find_child(host, GUI::PARAMS[Synth::MVOL], Artwork::KNOB_SIZE);
    ASSERT_NE(knob, nullptr);
    double const start = published("MVOL");
    // The helper reports -1 for a parameter it cannot find; stopping here keeps that from being
    // used as a starting value.
    ASSERT_GE(start, 0.0);

    SendMessageW(knob, WM_MOUSEMOVE, 0, MAKELPARAM(24, 24));
    // -240 is two wheel steps in one message, and each has to count: 2 * 0.005 = 0.01.
    SendMessageW(knob, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(SHORT)-240), 0);
    EXPECT_NEAR(published("MVOL"), start - 0.01, 1e-12);

    SendMessageW(knob, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(24, 40));
    // From y = 40 to y = 28 is 12 pixels up, and 12 / 240 adds 0.05.
    SendMessageW(knob, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(24, 28));
    SendMessageW(knob, WM_LBUTTONUP, 0, MAKELPARAM(24, 28));
    EXPECT_NEAR(published("MVOL"), start - 0.01 + 12.0 / 240.0, 1e-12);
}


TEST_F(ModuleEditor, RemovedAndAttachedAgainItLeavesNoWindowBehind)
{
    // Several rounds show that removing the view leaves it ready to be attached again and that no
    // windows pile up.
    for (int round = 0; round != 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view->attached(host, "HWND"), Steinberg::kResultOk);
        // A loose lower limit: 272 parameters with an editor and a knob each already make 544
        // windows, so more than 300 shows that the whole tree was built.
        EXPECT_GT(count_child_windows(host), 300);

        ASSERT_EQ(view->removed(), Steinberg::kResultOk);
        EXPECT_EQ(count_child_windows(host), 0);
    }

    // A refused attach must not leave a half-built editor behind, hence the count afterwards.
    EXPECT_EQ(view->attached(host, "hwnd"), Steinberg::kResultFalse);
    EXPECT_EQ(view->attached(nullptr, "HWND"), Steinberg::kResultFalse);
    EXPECT_EQ(count_child_windows(host), 0);
}

#endif


#ifdef QUIRN_HAS_EDITOR_VIEW

// Runs the same cycle with the view linked into the test program, so it needs no bundle and no
// host.
TEST(RealWindowView, RemovedAndAttachedAgainWithoutLeavingAWindowBehind)
{
    HWND const host = create_host_window();

    if (host == nullptr) {
        GTEST_SKIP() << "no display to open windows on";
    }

    Vst3Plugin::Processor* const processor = new Vst3Plugin::Processor();
    Vst3Plugin::GUI* const view = new Vst3Plugin::GUI(nullptr);
    view->set_synth(const_cast<Synth*>(&processor->get_synth()));

    for (int round = 0; round != 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(view->attached(host, "HWND"), Steinberg::kResultOk);
        EXPECT_GT(count_child_windows(host), 300);

        EXPECT_EQ(view->removed(), Steinberg::kResultOk);
        EXPECT_EQ(count_child_windows(host), 0);
    }

    view->attached(host, "HWND");
    // Released without removed(): the last release has to delete the editor and its windows. It
    // comes before the processor's release, because the editor uses the synthesizer in there.
    view->release();
    EXPECT_EQ(count_child_windows(host), 0);

    processor->release();
    // The hook is static and would otherwise still be set when the next test starts.
    GUI::synth_check = nullptr;
    DestroyWindow(host);
}

#endif

#endif

}
