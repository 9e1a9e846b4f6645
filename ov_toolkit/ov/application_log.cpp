/*
 * Copies what the program prints to std::cout and std::cerr into a buffer and shows it in a log
 * window with one tab per named log. A timer moves the buffer into the application's own log while
 * the window is visible; the buffer is guarded by a lock, the widgets and logs are not. Each log
 * keeps its full text, and the page on screen is derived from it through the filter field, so
 * filtering loses nothing. Return in that same field runs a registered command. The process shares
 * one instance, which has to be created before it can be fetched.
 */
#include "ov/application_log.h"

#include "ov/message_box.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHostAddress>
#include <QIcon>
#include <QLineEdit>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>

#include <iostream>

namespace ov {

namespace {

// Set by create and cleared by the destructor, so it is null before the first and after the
// second.
application_log* the_instance = nullptr;
// Only the first log of a process captures the console; the flag is never cleared.
bool console_captured = false;

const QString rule = QString(80, '-');

void scroll_to_end(QTextEdit* edit)
{
    edit->verticalScrollBar()->setValue(edit->verticalScrollBar()->maximum());
}

} // namespace

// A later call does nothing while a log exists, and its parent is ignored. Once that log is
// destroyed a new one can be created, but it no longer captures the console.
void application_log::create(QObject* parent)
{
    if (the_instance != nullptr)
        return;
    the_instance = new application_log(parent);
    the_instance->install();
}

application_log* application_log::instance()
{
    return the_instance;
}

// The widgets and connections are made before the first entry, because adding its tab makes
// QTabWidget report a current tab and so calls refilter, which needs the filter field.
application_log::application_log(QObject* parent) : QObject(parent), timer(this)
{
    timer.setInterval(100);
    connect(&timer, &QTimer::timeout, this, &application_log::move_captured);
    timer.start();

    // The window has no parent, so nothing but the destructor deletes it.
    window = new QWidget;
    window->resize(800, 300);
    window->setWindowTitle(tr("Application Log"));
    // An open log window does not keep the program running once its other windows are closed.
    window->setAttribute(Qt::WA_QuitOnClose, false);
    auto* grid = new QGridLayout(window);
    filter = new QLineEdit(window);
    filter->setPlaceholderText("Filter...");
    filter->setClearButtonEnabled(true);
    save_button = new QPushButton(QIcon::fromTheme("document-save"), tr("Save to disk"), window);
    clear_button = new QPushButton(QIcon::fromTheme("edit-delete"), tr("Clear log"), window);
    network_button = new QPushButton(tr("Network report"), window);
    tabs = new QTabWidget(window);
    tabs->setTabBarAutoHide(true);
    grid->addWidget(filter, 0, 0);
    grid->addWidget(save_button, 0, 2);
    grid->addWidget(clear_button, 0, 3);
    grid->addWidget(network_button, 0, 4);
    grid->addWidget(tabs, 1, 0, 1, 5);

    connect(filter, &QLineEdit::textChanged, this, [this] {
        if (tabs->currentIndex() >= 0)
            refilter(tabs->currentIndex());
    });
    connect(filter, &QLineEdit::returnPressed, this, &application_log::run_command);
    connect(save_button, &QPushButton::clicked, this, &application_log::save_clicked);
    connect(clear_button, &QPushButton::clicked, this, &application_log::clear_clicked);
    connect(network_button, &QPushButton::clicked, this, &application_log::show_network_report);
    connect(tabs, &QTabWidget::currentChanged, this, &application_log::refilter);

    // The application's log exists from the start, so the window opens with a page and commands
    // can be typed before anything is printed.
    entry(QCoreApplication::applicationName());
}

// The stream copies end first, as they work on the buffer and lock of this object. The window goes
// by deleteLater, so it is deleted by the event loop and not in the middle of an event of its own.
application_log::~application_log()
{
    if (installed) {
        cout_copy.reset();
        cerr_copy.reset();
        window->close();
        timer.stop();
    }
    window->deleteLater();
    if (the_instance == this)
        the_instance = nullptr;
}

// Captures the console once per object and once per process. A log that comes too late stays
// usable through add_data, but has neither console text nor the "help" command.
void application_log::install()
{
    if (installed || console_captured)
        return;
    installed = true;
    console_captured = true;
    // Both streams go into one buffer under one lock, so normal output and errors appear in the
    // order they were written.
    cout_copy = std::make_unique<copy_streambuf<char>>(std::cout, captured, capture_lock);
    cerr_copy = std::make_unique<copy_streambuf<char>>(std::cerr, captured, capture_lock);
    register_command(
        "help",
        [this](const QString&) {
            // The list is printed to std::cout and reaches the log window by the capture, like
            // other output. Hidden commands are left out here but can still be run.
            std::cout << "List of commands:" << std::endl;
            for (const auto& [name, cmd] : commands)
                if (!cmd.hidden)
                    std::cout << "    " << name.toUtf8().constData() << std::endl;
        },
        false);
}

// Names are kept in lower case because run_command compares them with the lower-cased input; a
// name stored with capitals would not match.
void application_log::register_command(const QString& name, std::function<void(const QString&)> action, bool hidden)
{
    commands.emplace(name.toLower(), command{std::move(action), hidden});
}

// Finds the log or makes it together with its tab. The name is also the tab's title, by which
// refilter finds the log again, so a tab must not be retitled.
application_log::log_entry& application_log::entry(const QString& name)
{
    auto found = logs.find(name);
    if (found != logs.end())
        return *found;
    log_entry& log = *logs.insert(name, log_entry{});
    auto* edit = new QTextEdit(window);
    edit->setReadOnly(true);
    log.name = name;
    log.edit = edit;
    // Adding the first tab makes it current and re-filters it, which finds the entry complete by now.
    const int index = tabs->addTab(edit, name);
    // Looked up again instead of using the reference from above, as addTab can call back into this
    // function through refilter.
    logs[name].tab_index = index;
    return logs[name];
}

// Keeps the lines that contain the filter text in any case, and drops blank lines. With "err"
// typed, "Error 5\n\nready\n" becomes "Error 5\n".
QString application_log::filtered(const QString& text) const
{
    QString view;
    const QString wanted = filter->text();
    for (const QString& line : text.split('\n', Qt::SkipEmptyParts))
        if (line.contains(wanted, Qt::CaseInsensitive))
            view += line + "\n";
    return view;
}

// Rebuilds the page from the log's full text. Without always_scroll, a page that has the keyboard
// focus is not scrolled to its end.
void application_log::show_page(log_entry& log, bool always_scroll)
{
    // Plain text throughout: a log line that looks like markup is shown as written.
    log.edit->setPlainText(filter->text().isEmpty() ? log.text : filtered(log.text));
    if (always_scroll || !log.edit->hasFocus())
        scroll_to_end(log.edit);
}

// The full text grows in either case. Without a filter only the new part is added to the page,
// which spares rebuilding a long log at each timer tick; with one the page is rebuilt, so that new
// lines are filtered too.
void application_log::add_data(QString name, QString data)
{
    log_entry& log = entry(name);
    log.text += data;
    if (filter->text().isEmpty()) {
        // A new paragraph at the end, inserted as plain text.
        QTextCursor cursor(log.edit->document());
        cursor.movePosition(QTextCursor::End);
        // The first text goes into the empty paragraph a new document already has; a block
        // inserted there would leave a blank line at the top.
        if (!log.edit->document()->isEmpty())
            cursor.insertBlock();
        cursor.insertText(data);
        if (!log.edit->hasFocus())
            scroll_to_end(log.edit);
    } else {
        show_page(log, false);
    }
}

// QTabWidget reports -1 when no tab is current, and there is no log to show then.
void application_log::refilter(int index)
{
    if (index < 0)
        return;
    show_page(entry(tabs->tabText(index)), true);
}

// While the window is hidden the output stays in the buffer, and the first tick after it is shown
// moves all of it at once.
void application_log::move_captured()
{
    if (!window->isVisible())
        return;
    std::string text;
    {
        // The lock covers only taking and emptying the buffer. Were it held during add_data,
        // printing threads would wait for the widgets, and output printed by the update itself
        // could block on the mutex.
        std::lock_guard<std::mutex> guard(capture_lock);
        text = captured.str();
        captured.str({});
    }
    if (!text.empty())
        add_data(QCoreApplication::applicationName(), QString::fromUtf8(text.data(), int(text.size())));
}

// Runs the command whose name is the longest start of the typed text. With "log" and "log level"
// registered, "Log Level 3" picks the second and passes " 3", leading space included. If nothing
// matches, the text stays as a plain filter.
void application_log::run_command()
{
    if (tabs->currentIndex() < 0)
        return;
    const QString typed = filter->text();
    const QString lower = typed.toLower();
    const command* chosen = nullptr;
    int chosen_length = -1;
    for (const auto& [name, cmd] : commands)
        if (lower.startsWith(name) && name.size() > chosen_length) {
            chosen = &cmd;
            chosen_length = name.size();
        }
    if (chosen == nullptr)
        return;
    // The argument is cut from the text as typed, so it keeps its capitals. Clearing the field
    // afterwards triggers textChanged, which shows the whole log again.
    chosen->action(typed.mid(chosen_length));
    filter->clear();
}

void application_log::open_log_window()
{
    if (window->isVisible())
        window->activateWindow();
    else
        window->show();
}

// One block per interface: a line with its names and hardware address, a line with its flags, such
// as "IsUp|IsRunning", and a line per address with its prefix length. The state is read anew at
// each call.
QString application_log::network_report()
{
    QString report;
    const std::pair<QNetworkInterface::InterfaceFlag, const char*> flag_names[] = {
        {QNetworkInterface::IsUp, "IsUp"},
        {QNetworkInterface::IsRunning, "IsRunning"},
        {QNetworkInterface::CanBroadcast, "CanBroadcast"},
        {QNetworkInterface::IsLoopBack, "IsLoopBack"},
        {QNetworkInterface::IsPointToPoint, "IsPointToPoint"},
        {QNetworkInterface::CanMulticast, "CanMulticast"},
    };
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        report += "Interface: " + iface.name() + " (" + iface.humanReadableName() + ") HW: " + iface.hardwareAddress() +
                  "\n";
        QStringList flags;
        for (const auto& [flag, name] : flag_names)
            if (iface.flags().testFlag(flag))
                flags << name;
        report += "\t" + flags.join('|') + "\n";
        for (const QNetworkAddressEntry& address : iface.addressEntries())
            report += "\tAddress: " + address.ip().toString() + "/" + QString::number(address.prefixLength()) + "\n";
    }
    return report;
}

// Built from the full texts, so the filter does not shorten a saved log. The application's log
// comes first, without a heading of its own; the others follow, each under a rule and its name.
QString application_log::full_text()
{
    const QString application = QCoreApplication::applicationName();
    QString text = "Application: " + application + " (" + QCoreApplication::applicationVersion() + ")\n";
    text += "Installed at: " + QCoreApplication::applicationDirPath() + "\n";
    text += "Date: " + QDateTime::currentDateTime().toString(Qt::TextDate) + "\n";
    text += rule + "\n" + network_report() + rule + "\n\n";
    text += entry(application).text;
    for (auto it = logs.cbegin(); it != logs.cend(); ++it)
        if (it.key() != application)
            text += "\n\n" + rule + "\nApplication: " + it.key() + "\n" + it->text;
    return text;
}

// Returns the path of the saved file, or an empty string after the user has been told of the
// failure. The name carries the time in whole seconds, so a second save within the same second
// replaces the first.
QString application_log::save_log()
{
    // Substituted in one step: a '%' followed by a digit in the application name stays as written.
    const QString name = QString("%1 Log %2.log")
                             .arg(QCoreApplication::applicationName(),
                                  QString::number(QDateTime::currentSecsSinceEpoch()));
    const QString path = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + "/" + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        message_box::warning(window, tr("Failed to save application logs"),
                             tr("Can't save the application logs to\n%1\n\nYou might not have write permission or the "
                                "disk might be full.")
                                 .arg(path),
                             QMessageBox::Ok, 0);
        return {};
    }
    // Written with "\r\n" line ends, as every text file of the program, so a saved log reads alike anywhere.
    const QByteArray bytes = full_text().replace("\n", "\r\n").toUtf8();
    const qint64 taken = file.write(bytes);
    const bool flushed = file.flush();
    if (!flushed)
        qDebug("Failed to flush logfile QFile instance.");
    file.close();
    // All three are needed: the write may take everything into its buffer although the disk does
    // not. The size compared is that of the UTF-8 bytes after the line ends were widened.
    if (taken == bytes.size() && flushed && file.error() == QFileDevice::NoError)
        return path;
    // The file keeps what it takes in a buffer: a full disk may show only at the flush or the close, and then less
    // reached the file than the write took.
    const qint64 reached = taken < bytes.size() ? qMax<qint64>(taken, 0) : QFileInfo(path).size();
    // If 5000 bytes were taken but only 4096 reached the disk, the box says 4096/5000. A write
    // that failed outright returns -1 and is shown as 0.
    message_box::warning(window, tr("Failed to save application logs"),
                         tr("Failed to write the complete application logs to\n%1\n\nCould only write %2/%3 "
                            "bytes. The disk might be full.")
                             .arg(path, QString::number(reached), QString::number(bytes.size())),
                         QMessageBox::Ok, 0);
    return {};
}

// An empty path needs no message here, as save_log has already shown its warning.
void application_log::save_clicked()
{
    const QString path = save_log();
    if (!path.isEmpty())
        message_box::information(window, tr("Application logs saved"),
                                 tr("The application logs were saved to\n%1").arg(path), QMessageBox::Ok, 0);
}

void application_log::clear_clicked()
{
    const int answer = message_box::question(window, tr("Clear application logs"),
                                             tr("Do you really want to clear the application logs?"),
                                             QMessageBox::Yes | QMessageBox::No, 0);
    if (answer != QMessageBox::Yes)
        return;
    // Text and page are cleared together: a page cleared alone would fill again at the next change
    // of the filter. The logs and their tabs stay.
    for (log_entry& log : logs) {
        log.text.clear();
        log.edit->clear();
    }
}

// The report has no parent and deletes itself when closed, so nothing needs to keep the pointer.
// show returns at once, and being modal it blocks the program's other windows until then.
void application_log::show_network_report()
{
    auto* report = new QTextEdit;
    report->setWindowTitle(tr("Network report"));
    report->setWindowModality(Qt::ApplicationModal);
    report->setAttribute(Qt::WA_DeleteOnClose);
    report->setReadOnly(true);
    report->setLineWrapMode(QTextEdit::NoWrap);
    QFont font = report->font();
    font.setFamily("monospace");
    report->setFont(font);
    report->setPlainText(network_report());
    report->setMinimumSize(report->sizeHint());
    report->show();
}

} // namespace ov
