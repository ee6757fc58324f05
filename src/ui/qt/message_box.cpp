#include "ui/qt/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>

namespace qtbackend {

namespace {

// What a window manager's title bar takes beside the caption's text: the
// window's icon, its buttons (close, and often two more) and their margins.
// Generous, as the title bars of the common desktops differ.
constexpr int kTitleBarAllowance = 150;

bool HasIndentedLine(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1Char(' ')))
            return true;
    return false;
}

}  // namespace

QString IndentedLinesHtml(const QString& text, int spaceWidth)
{
    QString html;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        qsizetype spaces = 0;
        while (spaces < line.size() && line[spaces] == QLatin1Char(' '))
            ++spaces;
        const QString rest = line.mid(spaces);
        html += QStringLiteral("<p style=\"margin-top:0; margin-bottom:0; margin-left:%1px; white-space:pre-wrap\">%2</p>")
                    .arg(static_cast<int>(spaces) * spaceWidth)
                    .arg(rest.isEmpty() ? QStringLiteral("&nbsp;") : rest.toHtmlEscaped());
    }
    return html;
}

ProgramMessageBox::ProgramMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                     QMessageBox::StandardButtons buttons, QWidget* parent)
    : QMessageBox(icon, caption, text, buttons, parent), plainText_(text)
{
    // Plain texts stay plain; only indented lines need the paragraphs.
    if (HasIndentedLine(text)) {
        setTextFormat(Qt::RichText);
        setText(IndentedLinesHtml(text, QFontMetrics(font()).horizontalAdvance(QLatin1Char(' '))));
    } else {
        setTextFormat(Qt::PlainText);
    }
}

std::unique_ptr<ProgramMessageBox> MakeProgramMessageBox(QWidget* parent, const char* text, const char* caption,
                                                         UINT type)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    const UINT buttons = type & MB_TYPEMASK;
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == MB_OKCANCEL)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == MB_YESNO)
        standard = QMessageBox::Yes | QMessageBox::No;
    return std::make_unique<ProgramMessageBox>(icon, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text),
                                               standard, parent);
}

QString ProgramMessageBox::CopyText() const
{
    const QString rule = QStringLiteral("---------------------------\n");
    QString copied = rule + windowTitle() + QLatin1Char('\n') + rule + plainText_ + QLatin1Char('\n') + rule;
    for (QAbstractButton* button : buttons())
        copied += button->text().remove(QLatin1Char('&')) + QStringLiteral("   ");
    return copied + QLatin1Char('\n') + rule;
}

void ProgramMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Qt's own box copies itself on Windows only.
    if (event->matches(QKeySequence::Copy)) {
        QGuiApplication::clipboard()->setText(CopyText());
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}

void ProgramMessageBox::showEvent(QShowEvent* event)
{
    // The box sizes itself as it shows, to its text and a caption of the
    // width Qt guesses; a wider title bar would cut the caption short.
    QMessageBox::showEvent(event);
    QFont titleFont = font();
    titleFont.setBold(true);
    const int needed = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + kTitleBarAllowance;
    if (width() < needed)
        setFixedWidth(needed);
}

}  // namespace qtbackend
