/*
 * Carries a patch between a file and the synthesizer when one of two buttons is clicked. A click
 * checks that the synthesizer may be used, has choose() run a modal dialog for the path, and
 * checks again, because the editor can go away while the dialog is open. Import then passes the
 * file's text to the loader or the serializer and refreshes the tab; export serializes and writes
 * the file. The two function pointers, loader and chooser, are shared by all buttons.
 */
#include "gui/patch_buttons.hpp"

#include <string>
#include <vector>

#include "gui/gui.hpp"
#include "synth/serializer.hpp"
#include "synth/synth.hpp"

#ifdef _WIN32
#include <windows.h>
#include <commdlg.h>
#endif


namespace QUIRN
{

namespace PatchLoading
{

Loader loader = nullptr;

}


namespace PatchDialogs
{

Chooser chooser = nullptr;


namespace
{

#ifdef _WIN32

/// Tells the editor which window the dialog is, so that closing the editor can close it.
UINT_PTR CALLBACK dialog_hook(HWND const dialog, UINT const message, WPARAM, LPARAM const lparam)
{
    // An Explorer-style dialog gives the hook a child window of the real dialog box, so the parent
    // is the window to report. The editor pointer travels in lCustData.
    if (message == WM_INITDIALOG) {
        OPENFILENAMEW const* const record = (OPENFILENAMEW const*)lparam;
        GUI* const editor = record == nullptr ? nullptr : (GUI*)record->lCustData;

        if (editor != nullptr) {
            HWND const parent = GetParent(dialog);
            editor->set_modal_dialog_window((void*)(parent != nullptr ? parent : dialog));
        }
    }

    // Zero leaves the message to the dialog's default handling.
    return 0;
}


bool run_system_dialog(Kind const kind, WidgetBase& owner, GUI* const editor, PatchFile::Path& path)
{
    // The filter list is ASCII: widening it byte by byte keeps its NUL separators.
    std::wstring filter;

    // sizeof also counts the literal's closing NUL, which forms the double NUL that ends the list.
    for (std::size_t i = 0; i != sizeof(Widget::FILTER_STR); ++i) {
        filter += wchar_t((unsigned char)Widget::FILTER_STR[i]);
    }

    // Room for long paths, well beyond the classic 260 characters.
    std::vector<wchar_t> file_name(32768, L'\0');

    OPENFILENAMEW record;
    ZeroMemory(&record, sizeof(record));
    record.lStructSize = sizeof(record);
    record.hwndOwner = (HWND)owner.get_platform_widget();
    record.lpstrFilter = filter.c_str();
    record.lpstrFile = file_name.data();
    // Counted in characters, not bytes.
    record.nMaxFile = DWORD(file_name.size());
    record.lpstrDefExt = L"quirn";
    // The hook runs only with OFN_ENABLEHOOK, so both flag sets below must keep it.
    record.lpfnHook = dialog_hook;
    record.lCustData = (LPARAM)editor;

    BOOL chosen;

    if (kind == OPEN_PATCH) {
        record.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
        chosen = GetOpenFileNameW(&record);
    } else {
        record.Flags = (OFN_EXPLORER | OFN_NOREADONLYRETURN | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK);
        chosen = GetSaveFileNameW(&record);
    }

    // Zero means a cancelled dialog or a failed one; both end as nothing chosen.
    if (!chosen) {
        return false;
    }

    // Copies up to the first NUL only, so the path does not take on the buffer's full 32768
    // characters.
    path.assign(file_name.data());

    return !path.empty();
}

#else

bool run_system_dialog(Kind, WidgetBase&, GUI*, PatchFile::Path&)
{
    return false;
}

#endif

}


Result choose(Kind const kind, WidgetBase& owner, GUI* const editor, PatchFile::Path& path)
{
    if (editor != nullptr) {
        editor->begin_modal_dialog();
    }

    bool const chosen = (chooser != nullptr ? chooser(kind, path) : run_system_dialog(kind, owner, editor, path));

    // Must run after every begin_modal_dialog(), cancelled dialogs included. A release outranks
    // the choice: even with a path chosen the caller gets EDITOR_RELEASED.
    if (editor != nullptr && editor->end_modal_dialog()) {
        return EDITOR_RELEASED;
    }

    return chosen ? CHOSEN : CANCELLED;
}

}


namespace
{

bool may_touch_synth(GUI const* const editor)
{
    // A button without an editor is always allowed; otherwise the editor must be unreleased and
    // its synthesizer alive.
    return editor == nullptr || (!editor->is_released() && editor->is_synth_alive());
}

}


ImportPatchButton::ImportPatchButton(
    int const left,
    int const top,
    int const width,
    int const height,
    Synth& synth,
    TabBody& synth_body,
    GUI* const editor
)
    : TransparentWidget("Import Patch", left, top, width, height, IMPORT_PATCH_BUTTON),
      synth(synth),
      synth_body(synth_body),
      editor(editor)
{
}


void ImportPatchButton::click()
{
    if (!may_touch_synth(editor)) {
        return;
    }

    PatchFile::Path path;

    // Covers EDITOR_RELEASED as well as CANCELLED, and returns without touching a member of the
    // button.
    if (PatchDialogs::choose(PatchDialogs::OPEN_PATCH, *this, editor, path) != PatchDialogs::CHOSEN) {
        return;
    }

    std::string text;

    // The first check is stale once the dialog has run; a failed second one also skips reading the
    // file.
    if (!may_touch_synth(editor) || !PatchFile::read(path, text)) {
        return;
    }

    import_patch(text.data(), text.size());
}


bool ImportPatchButton::import_patch(char const* const buffer, std::size_t const length) const
{
    // A length of 300,000 is cut to 262,144, for instance; a null buffer counts as empty text
    // whatever the length.
    std::size_t const size = length < PatchFile::MAX_SIZE ? length : PatchFile::MAX_SIZE;
    std::string const text(buffer == nullptr ? "" : std::string(buffer, size));

    bool const is_patch = PatchLoading::loader != nullptr
        ? PatchLoading::loader(synth, text)
        : Serializer::import(&synth, text);

    // The wrong file chosen under "All Files" must not wipe the sound.
    if (!is_patch) {
        return false;
    }

    // Reached only for accepted text, so a refused file leaves an edit in progress alone.
    synth_body.stop_editing();
    synth_body.refresh_param_editors();

    return true;
}


ExportPatchButton::ExportPatchButton(
    int const left,
    int const top,
    int const width,
    int const height,
    Synth& synth,
    GUI* const editor
)
    : TransparentWidget("Export Patch", left, top, width, height, EXPORT_PATCH_BUTTON),
      synth(synth),
      editor(editor)
{
}


void ExportPatchButton::click()
{
    if (!may_touch_synth(editor)) {
        return;
    }

    PatchFile::Path path;

    if (PatchDialogs::choose(PatchDialogs::SAVE_PATCH, *this, editor, path) != PatchDialogs::CHOSEN) {
        return;
    }

    if (!may_touch_synth(editor)) {
        return;
    }

    export_patch(path);
}


bool ExportPatchButton::export_patch(PatchFile::Path const& path) const
{
    // The whole text is built in memory before any file is created.
    return PatchFile::write(path, Serializer::serialize(&synth));
}

}
