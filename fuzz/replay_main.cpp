// Runs a fuzz target over its corpus without libFuzzer, so that every build (whatever the
// compiler) checks every committed input, the ones that once broke something included.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

int replay(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 0;
    }
    const QByteArray input = file.readAll();
    // A copy of exactly the input's size, so a read past its end is caught by the sanitizers.
    const QByteArray exact(input.constData(), input.size());
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(exact.constData()),
                           std::size_t(exact.size()));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        if (!QFileInfo(path).isDir()) {
            inputs += replay(path);
            continue;
        }
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext())
            inputs += replay(files.next());
    }
    std::printf("%d inputs replayed\n", inputs);
    // A corpus that is not there checks nothing; that is a broken test, not a pass.
    return inputs > 0 ? 0 : 1;
}
