#include "app/headless_batch_start.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <cstring>

namespace nivor {

namespace {

bool active = false;
bool recordsFailed = false;

bool IsSet(const char* value) {
    return value != nullptr && *value != '\0';
}

QtMessageHandler qtHandler = nullptr;

// Qt's own notes about the offscreen platform and the session (no runtime
// folder, no window manager) mean nothing to a batch; its critical and fatal
// messages and its notes on loading the platform plugin (a platform named in
// QT_QPA_PLATFORM that cannot be loaded) still reach standard error.
void QuietQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    const bool platformLoading =
        context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0;
    if ((type == QtCriticalMsg || type == QtFatalMsg || platformLoading) && qtHandler != nullptr) {
        qtHandler(type, context, text);
    }
}

} // namespace

HeadlessBatchStart::HeadlessBatchStart(bool batch) {
    active = Applies(batch ? 2 : 0, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (active && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    if (active) {
        qtHandler = qInstallMessageHandler(QuietQtMessages);
    }
}

bool HeadlessBatchStart::Applies(int argumentCount, const char* display,
                                 const char* waylandDisplay) {
    return argumentCount == 2 && !IsSet(display) && !IsSet(waylandDisplay);
}

bool HeadlessBatchStart::Active() {
    return active;
}

bool HeadlessBatchStart::WindowsUnseen() {
    return active && QGuiApplication::platformName() == QLatin1String("offscreen");
}

UserMessages* HeadlessBatchStart::Messages() {
    return active ? &messages_ : nullptr;
}

int HeadlessBatchStart::ExitStatus(int loopStatus) const {
    // The batch alone decides: a failed record, or (through BatchFailed and the
    // loop's status) an error that stopped it. What fails after it, such as the
    // settings save on closing, is told but changes nothing.
    return active && recordsFailed ? 1 : loopStatus;
}

void HeadlessBatchStart::RecordsFailed() {
    recordsFailed = true;
}

void HeadlessBatchStart::BatchFailed() {
    if (active) {
        QCoreApplication::exit(1);
    }
}

} // namespace nivor
