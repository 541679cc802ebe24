#include "core/EventDispatcherChoice.h"
#include "core/SafeFileSave.h"
#include "CLocaleCheck.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // As the program: a write past a file-size limit fails instead of ending the tests.
    IgnoreFileSizeLimitSignal();
    UsePlainEventDispatcher();
    QCoreApplication app(argc, argv);
    if (!CLibraryLocaleAsExpected())
        return 2;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
