#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <sstream>
#include <streambuf>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QWidget;

namespace ov {

/// Stands in for a console stream's buffer and passes everything written to it on twice: first to a copy
/// target, then to the stream's own buffer. Text is passed on when the stream is flushed or when 1022
/// characters have piled up (then together with the next one). Writers on several threads are serialised by
/// `lock`, which the owner of the copy target also takes when it reads the target.
template <typename Char, typename Traits = std::char_traits<Char>>
class copy_streambuf : public std::basic_streambuf<Char, Traits> {
public:
    using int_type = typename Traits::int_type;
    using ostream_type = std::basic_ostream<Char, Traits>;

    /// Makes itself the buffer of `wrapped`; the copies go to `copy_target`.
    copy_streambuf(ostream_type& wrapped, ostream_type& copy_target, std::mutex& lock)
        : saved_buffer(wrapped.rdbuf()), wrapped(&wrapped), copy_target(&copy_target), lock(lock)
    {
        wrapped.rdbuf(this);
    }
    /// Gives the stream its own buffer back; text not yet passed on is dropped.
    ~copy_streambuf() override
    {
        if (wrapped->rdbuf() == this)
            wrapped->rdbuf(saved_buffer);
    }
    copy_streambuf(const copy_streambuf&) = delete;
    copy_streambuf& operator=(const copy_streambuf&) = delete;

protected:
    // No put area: every write reaches these members, so the lock covers all of them.
    int_type overflow(int_type c) override
    {
        std::lock_guard<std::mutex> guard(lock);
        if (Traits::eq_int_type(c, Traits::eof())) {
            deliver();
            return 0;
        }
        append(Traits::to_char_type(c));
        return c;
    }
    std::streamsize xsputn(const Char* text, std::streamsize count) override
    {
        std::lock_guard<std::mutex> guard(lock);
        for (std::streamsize i = 0; i < count; ++i)
            append(text[i]);
        return count;
    }
    int sync() override
    {
        std::lock_guard<std::mutex> guard(lock);
        deliver();
        return 0;
    }

private:
    static constexpr size_t put_area = 1022;

    void append(Char c)
    {
        buffer[used++] = c;
        if (used > put_area)
            deliver();
    }
    // The chunk goes on by its length, so a zero byte in console output cuts nothing.
    void deliver()
    {
        const auto count = static_cast<std::streamsize>(used);
        used = 0;
        copy_target->write(buffer, count);
        saved_buffer->sputn(buffer, count);
        saved_buffer->pubsync();
    }

    Char buffer[1024];
    size_t used = 0;
    std::basic_streambuf<Char, Traits>* saved_buffer;
    ostream_type* wrapped;
    ostream_type* copy_target;
    std::mutex& lock;
};

/// The in-application log: captures std::cout and std::cerr, keeps named text logs and shows them in a
/// window with one tab per log, a filter line that doubles as a command line, and buttons to save, clear
/// and show a network report. One instance per process, made by create. GUI thread, except that any thread
/// may write to the console streams.
class application_log : public QObject {
    Q_OBJECT
public:
    /// One named log and its page.
    struct log_entry {
        QString name;
        QTextEdit* edit = nullptr;
        QString text;
        int tab_index = -1;
    };
    /// A command of the filter line; hidden ones are not listed by "help".
    struct command {
        std::function<void(const QString&)> action;
        bool hidden = false;
    };

    /// Makes the process's log with that parent and installs the console capture; later calls do nothing.
    static void create(QObject* parent);
    /// The log made by create, or null.
    static application_log* instance();

    /// Builds the (hidden) window and the log named after the application.
    explicit application_log(QObject* parent = nullptr);
    /// Gives the console streams their buffers back when this log captured them; text not yet moved is lost.
    ~application_log() override;

    /// Captures the console streams and registers "help"; only the first log of a process captures.
    void install();
    /// The log of that name, made with its tab when missing.
    log_entry& entry(const QString& name);
    /// The text that save_log writes: application, folder, date, network report and every log.
    QString full_text();
    /// One block of lines per network interface: name, flags and addresses.
    QString network_report();

    QWidget* window = nullptr;
    QLineEdit* filter = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* clear_button = nullptr;
    QPushButton* network_button = nullptr;
    QTabWidget* tabs = nullptr;
    /// Console text not yet moved into a log; guarded by capture_lock while the capture is installed.
    std::ostringstream captured;
    QTimer timer;
    bool installed = false;
    std::unique_ptr<copy_streambuf<char>> cout_copy;
    std::unique_ptr<copy_streambuf<char>> cerr_copy;
    QMap<QString, log_entry> logs;
    std::map<QString, command> commands;
    std::mutex capture_lock;

public slots:
    /// Shows the window, or activates it when it is already visible.
    void open_log_window();
    /// Writes every log to a new file on the desktop and returns its path; an empty text (after a warning
    /// box) when the file cannot be opened or not all of the text reached it (a short write, a failed flush or
    /// close).
    QString save_log();
    /// Appends `data` to the log `name`, making the log and its tab when missing.
    void add_data(QString name, QString data);

private:
    void register_command(const QString& name, std::function<void(const QString&)> action, bool hidden);
    void move_captured();
    void show_page(log_entry& log, bool always_scroll);
    QString filtered(const QString& text) const;
    void refilter(int index);
    void run_command();
    void save_clicked();
    void clear_clicked();
    void show_network_report();
};

} // namespace ov
