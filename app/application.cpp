#include "application.h"

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "app_icon.h"
#include "form_fonts.h"

#include <QApplication>

void initialiseApplication(QApplication &application)
{
    // The desktop names and groups the program by this title, not by the console's caption.
    QApplication::setApplicationName(QStringLiteral(VBT_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(VBT_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(VBT_TITLE));
    QApplication::setWindowIcon(applicationIcon());
    // Closing the console ends the program even while the settings window is shown.
    application.setQuitOnLastWindowClosed(false);
    FormFonts::registerSubstitutes();
}

Application::Application(MessagePresenter *presenter)
    : ownPresenter_(presenter ? nullptr : std::make_unique<ModalMessagePresenter>()),
      presenter_(presenter ? presenter : ownPresenter_.get()), context_(std::make_unique<QObject>()),
      errorHandler_(*presenter_, context_.get()),
      guard_([this](const QString &message) { errorHandler_.handle(message); })
{
}

Application::~Application()
{
    // In the reverse order of creation. The links inside go without raising their events.
    delete Form3;
    delete Form2;
    delete Form1;
}

void Application::createWindows()
{
    Form1 = new TForm1(guard_, *presenter_);
    Form2 = new TForm2();
    Form3 = new TForm3(guard_, *presenter_);
    Form1->setAboutDialog(Form2);
    Form1->setSettingsWindow(Form3);
    Form1->setEndProgram([] { QCoreApplication::quit(); });
}

int Application::run()
{
    Form1->show();
    return QApplication::exec();
}
