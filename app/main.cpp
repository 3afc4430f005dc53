/*
 * Sets up the allocator before QApplication exists, then lets the delegate run the application and
 * returns its result.
 */
#include "app/DQSingleInstance.h"
#include "app/OrrelbyAppDelegate.h"
#include "platform/core/Allocator.h"

#include <QApplication>

int main(int argc, char** argv)
{
    platform::Allocator::keepFreedMemory();
    QApplication application(argc, argv);
    return OrrelbyAppDelegate::applicationMain(application, DQSingleInstance::defaultServerName());
}
