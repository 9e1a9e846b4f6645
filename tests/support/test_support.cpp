/*
 * Creates numbered temporary folders and runs child programs through Qt. run_program starts the
 * child, hands over its input, waits, and only then collects the output.
 */
#include "support/test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <vector>

namespace vexora_test {

extern std::string temp_root;

std::string make_temp_dir(const std::string& prefix)
{
    static std::atomic<int> counter{0};
    const std::string path = temp_root + "/" + prefix + std::to_string(counter++);
    QDir().mkpath(QString::fromStdString(path));
    return path;
}

int run_program(const std::vector<std::string>& argv, std::string* output, const std::string& input)
{
    QProcess process;
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i)
        args << QString::fromStdString(argv[i]);
    // Separate channels keep standard error out of the captured text; without a capture, both
    // streams go to this process's own.
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(QString::fromStdString(argv.at(0)), args);
    if (!process.waitForStarted(30000))
        return -1;
    if (!input.empty())
        process.write(input.data(), static_cast<qint64>(input.size()));
    // A child that reads its input to the end would wait forever if this channel stayed open.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    if (output)
        *output = process.readAllStandardOutput().toStdString();
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

} // namespace vexora_test
