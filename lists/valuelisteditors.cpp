/*
 * Opens the preset editors on request and keeps at most one of each, found by its window name.
 * Open asks Find first, Find drops closed editors through Prune, and only a name with no open
 * editor leads to a new window. The list holds guarded pointers, which turn null when Qt deletes
 * an editor.
 */
#include "lists/valuelisteditors.h"

#include <QWidget>

#include "lists/valuelisteditor.h"

ValueListEditors::ValueListEditors(UiContext& context, QWidget* mainWindow)
    : context_(context), mainWindow_(mainWindow)
{
}

ValueListEditors::~ValueListEditors()
{
    // Editors owned by the main window go with it; without one they go here.
    for (const QPointer<ValueListEditor>& editor : open_)
        if (editor && !editor->parent())
            delete editor.data();
}

std::span<const ValueListEditorEntry> ValueListEditors::Entries()
{
    return ValueListEditorEntries();
}

void ValueListEditors::Prune() const
{
    // A closed editor deletes itself later; it no longer counts as open.
    open_.removeIf([](const QPointer<ValueListEditor>& editor) { return !editor || !editor->IsOpen(); });
}

ValueListEditor* ValueListEditors::Find(const QString& windowName) const
{
    Prune();
    // Prune has just removed null pointers, so what is left can be dereferenced.
    for (const QPointer<ValueListEditor>& editor : open_)
        if (editor->objectName() == windowName)
            return editor.data();
    return nullptr;
}

void ValueListEditors::Open(const QString& windowName)
{
    if (ValueListEditor* editor = Find(windowName)) {
        // Already open: only to the front, nothing read again.
        if (editor->isMinimized())
            editor->setWindowState(editor->windowState() & ~Qt::WindowMinimized);
        editor->raise();
        editor->activateWindow();
        return;
    }
    const ValueListEditorEntry* entry = FindValueListEditorEntry(windowName.toStdString());
    if (!entry)
        return;
    auto* editor = new ValueListEditor(*entry, context_, mainWindow_);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Listed before its opening steps run, so a lookup made during Form_Load already finds it and
    // no second one is built.
    open_.append(editor);
    editor->Form_Load();
    editor->show();
    editor->activateWindow();
}

QList<QWidget*> ValueListEditors::OpenWindows() const
{
    Prune();
    QList<QWidget*> windows;
    for (const QPointer<ValueListEditor>& editor : open_)
        windows.append(editor.data());
    return windows;
}
