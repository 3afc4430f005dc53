#include "app/DQSingleInstance.h"
#include "app/OrrelbyAppDelegate.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return OrrelbyAppDelegate::applicationMain(application, DQSingleInstance::defaultServerName());
}
