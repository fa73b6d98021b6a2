// Qt dialogs behind the Ui seam.
#include "platform/forms/qt_ui.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/forms/printer_qt.h"
#include "platform/forms/qt_convert.h"

namespace twr::forms {

namespace {

// Shows Qt's modal dialogs for requests phrased in Windows terms and translates the answers back.
// Message box codes pass through one mapping in both directions: to add the buttons, and to find
// which code the pressed button stands for. The file dialogs share the filter conversion and the
// start path, and give the chosen path to ApplyDefaultExtension. Printer settings travel through a
// temporary QPrinter. Apart from the message box, a cancelled dialog gives nullopt, so callers can
// tell it from an answer.
QMessageBox::StandardButton QtButton(int code) {
    switch (code) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

// One Qt filter per parsed entry, in the same order, because the callers index the result with the
// request's filterIndex.
QStringList FilterList(const std::string& windowsFilter) {
    QStringList filters;
    // Matches one bracketed group at the end of a description. Without removing it, "Text (*.txt)"
    // would come out as "Text (*.txt) (*.txt)".
    static const QRegularExpression trailingPatterns(R"(\s*\([^()]*\)\s*$)");
    for (const FilterEntry& entry : ParseDialogFilter(windowsFilter)) {
        QString description = ToQ(entry.description);
        description.remove(trailingPatterns);
        // Windows separates patterns with semicolons and Qt with spaces: "*.bmp;*.jpg" becomes
        // "*.bmp *.jpg".
        QString patterns = ToQ(entry.patterns).replace(';', ' ');
        // An entry without a description shows its patterns instead. Both values go into one arg
        // call, so a "%2" inside a description is not taken for a placeholder.
        filters << QString("%1 (%2)").arg(description.isEmpty() ? patterns : description, patterns);
    }
    return filters;
}

// Folder "/data" and name "a.txt" give "/data/a.txt", and "/data/" gives the same. With one part
// empty the other is used alone.
QString StartPath(const FileDialogRequest& request) {
    QString dir = ToQ(request.initDir);
    QString name = ToQ(request.fileName);
    if (dir.isEmpty()) return name;
    if (name.isEmpty()) return dir;
    return dir + (dir.endsWith('/') ? "" : "/") + name;
}

}  // namespace

std::string QtFileFilter(const std::string& windowsFilter) { return FromQ(FilterList(windowsFilter).join(";;")); }

int QtUi::MsgBox(const std::string& text, int style, const std::string& title) {
    QMessageBox box(owner_);
    box.setTextFormat(Qt::PlainText);  // message texts are data: a "<" must not start markup
    box.setText(ToQ(text));
    box.setWindowTitle(ToQ(title));
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    MsgBoxButtons buttons = ButtonsOfStyle(style);
    for (int i = 0; i < buttons.count; ++i) box.addButton(QtButton(buttons.codes[i]));
    // The default and escape buttons are looked up among the buttons already in the box, so they
    // must be set after the loop that adds them.
    box.setDefaultButton(QtButton(DefaultButtonOfStyle(style)));
    int escape = EscapeButtonOfStyle(style);
    if (escape != 0) box.setEscapeButton(QtButton(escape));
    if (style & MB_SYSTEMMODAL) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    QMessageBox::StandardButton pressed = clicked ? box.standardButton(clicked) : QMessageBox::NoButton;
    // Searches the codes that were offered, so the caller gets back the Windows code and not Qt's
    // button value.
    for (int i = 0; i < buttons.count; ++i) {
        if (QtButton(buttons.codes[i]) == pressed) return buttons.codes[i];
    }
    // Reached when no offered button matches, for example when nothing was clicked: the escape
    // code if the style has one, otherwise the first button's code.
    return escape != 0 ? escape : buttons.codes[0];
}

std::optional<std::string> QtUi::OpenFileDialog(const FileDialogRequest& request) {
    QStringList filters = FilterList(request.filter);
    // filterIndex counts from 1, so 2 selects filters[1]. Zero or an index past the end leaves the
    // choice to the dialog.
    QString selected = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                           ? filters[request.filterIndex - 1]
                           : QString();
    QFileDialog::Options options;
    QString path;
    if (request.fileMustExist) {
        // getOpenFileName accepts existing files only, which is why the other case needs a dialog
        // of its own.
        path = QFileDialog::getOpenFileName(owner_, ToQ(request.title), StartPath(request), filters.join(";;"),
                                            &selected, options);
    } else {
        // An open dialog that also accepts a new name.
        QFileDialog dialog(owner_, ToQ(request.title), StartPath(request), filters.join(";;"));
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        if (!selected.isEmpty()) dialog.selectNameFilter(selected);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
    }
    if (path.isEmpty()) return std::nullopt;
    return ApplyDefaultExtension(FromQ(path), request.defaultExt);
}

std::optional<std::string> QtUi::SaveFileDialog(const FileDialogRequest& request) {
    QStringList filters = FilterList(request.filter);
    QString selected = request.filterIndex >= 1 && request.filterIndex <= filters.size()
                           ? filters[request.filterIndex - 1]
                           : QString();
    QFileDialog dialog(owner_, ToQ(request.title), StartPath(request), filters.join(";;"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // With the suffix known to the dialog, its overwrite question can concern the completed name
    // and not the one typed without an extension.
    if (!request.defaultExt.empty()) dialog.setDefaultSuffix(ToQ(request.defaultExt));
    // Qt's option is the negative of the request's: it is switched on when no prompt is wanted.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    if (!selected.isEmpty()) dialog.selectNameFilter(selected);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return ApplyDefaultExtension(FromQ(dialog.selectedFiles().first()), request.defaultExt);
}

std::optional<std::string> QtUi::FolderDialog(const std::string& title, const std::string& initialFolder) {
    QString dir = QFileDialog::getExistingDirectory(owner_, ToQ(title), ToQ(initialFolder));
    // Qt reports a cancelled folder choice as an empty path.
    if (dir.isEmpty()) return std::nullopt;
    return FromQ(dir);
}

std::optional<PrinterSettings> QtUi::PrintDialog(const PrinterSettings& current, int flags) {
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog is built, so that it opens showing the current settings.
    ApplyPrinterSettings(printer, current);
    QPrintDialog dialog(&printer, owner_);
    if (flags & PD_PRINTSETUP) {
        // The set-up form: choose the printer and its settings, no page range.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize |
                          QAbstractPrintDialog::PrintCollateCopies);
    }
    // The dialog worked on the local printer, so after a cancel the caller's settings are
    // unchanged.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return ReadPrinterSettings(printer, current);
}

std::optional<std::string> QtUi::InputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) {
    // Tells a cancel from an empty answer, since getText returns an empty string for both. OK on
    // an empty field returns an empty string, not nullopt.
    bool ok = false;
    QString text = QInputDialog::getText(owner_, ToQ(title), ToQ(prompt), QLineEdit::Normal, ToQ(defaultText), &ok);
    if (!ok) return std::nullopt;
    return FromQ(text);
}

}  // namespace twr::forms
