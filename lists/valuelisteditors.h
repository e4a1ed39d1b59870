#pragma once
#include <span>

#include <QList>
#include <QPointer>
#include <QString>

#include "lists/valuelisteditorentry.h"
#include "ui/uicontext.h"

class QWidget;
class ValueListEditor;

// The main window's access to the eight editors: each opens modeless, at most
// once at a time; several different ones may be open together.
class ValueListEditors {
public:
    ValueListEditors(UiContext& context, QWidget* mainWindow);
    ~ValueListEditors();
    ValueListEditors(const ValueListEditors&) = delete;
    ValueListEditors& operator=(const ValueListEditors&) = delete;

    // Opens the editor of that window name and runs its opening steps; an
    // editor that is already open is only brought to the front and reads
    // nothing again. An unknown name does nothing.
    void Open(const QString& windowName);
    // The open editors in the order they were opened.
    QList<QWidget*> OpenWindows() const;
    // The open editor of that window name, or nullptr.
    ValueListEditor* Find(const QString& windowName) const;

    // The eight editors, in the order of the "数据管理" submenu.
    static std::span<const ValueListEditorEntry> Entries();

private:
    void Prune() const;

    UiContext& context_;
    QWidget* mainWindow_;
    mutable QList<QPointer<ValueListEditor>> open_;
};
