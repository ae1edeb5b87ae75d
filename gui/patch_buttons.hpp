#ifndef QUIRN__GUI__PATCH_BUTTONS_HPP
#define QUIRN__GUI__PATCH_BUTTONS_HPP

#include <cstddef>
#include <string>

#include "gui/patch_file.hpp"
#include "gui/widget.hpp"


namespace QUIRN
{

class GUI;
class Synth;
class TabBody;

/**
 * Choosing the patch file: the system's open and save dialogs ("QUIRN Patches (*.quirn)" and
 * "All Files (*.*)", the first selected; default extension "quirn"). A chooser installed here
 * takes their place (tests; platforms without dialogs, where nothing is chosen otherwise).
 */
namespace PatchDialogs
{

enum Kind {
    OPEN_PATCH = 0,
    SAVE_PATCH = 1,
};

enum Result {
    CHOSEN = 0,
    CANCELLED = 1,

    /// The editor was closed while the dialog was open: its caller must return at once.
    EDITOR_RELEASED = 2,
};

typedef bool (*Chooser)(Kind kind, PatchFile::Path& path);

/// Null: the system's dialogs.
extern Chooser chooser;

/// Runs the dialog for the owner widget's window (modal to it), telling the editor about it.
Result choose(Kind const kind, WidgetBase& owner, GUI* const editor, PatchFile::Path& path);

}


/**
 * Applying an imported patch: a loader installed here applies the text whole, in one go, the
 * way the plug-in applies a host's state (the plug-in's view installs one); while none is,
 * the text goes through the synthesizer's queue.
 */
namespace PatchLoading
{

/// Applies the text to the synthesizer; false for a text that is not a patch.
typedef bool (*Loader)(Synth& synth, std::string const& text);

extern Loader loader;

}


/// An invisible button on the Synth tab that loads a patch file and shows it on the tab.
class ImportPatchButton : public TransparentWidget
{
    public:
        /// editor: the editor whose modal dialogs and synthesizer checks the button honours;
        /// null for a button used on its own.
        ImportPatchButton(
            int const left,
            int const top,
            int const width,
            int const height,
            Synth& synth,
            TabBody& synth_body,
            GUI* const editor = nullptr
        );

        virtual void click() override;

        /**
         * Imports the first length bytes of a buffer (at most 262,144 of them) as patch text
         * through the installed loader (or the synthesizer's queue) and refreshes the Synth
         * tab. Text that is not empty and not a patch is refused: false, and nothing changes.
         */
        bool import_patch(char const* const buffer, std::size_t const length) const;

    private:
        Synth& synth;
        TabBody& synth_body;
        GUI* const editor;
};


/// An invisible button on the Synth tab that saves the current patch to a file.
class ExportPatchButton : public TransparentWidget
{
    public:
        ExportPatchButton(
            int const left,
            int const top,
            int const width,
            int const height,
            Synth& synth,
            GUI* const editor = nullptr
        );

        virtual void click() override;

        /// Writes the patch text of the synthesizer's published values; false when the file
        /// could not be written (an existing file then keeps its content).
        bool export_patch(PatchFile::Path const& path) const;

    private:
        Synth& synth;
        GUI* const editor;
};

}

#endif
