/*
 * Creates an empty database at the one path given on the command line; exits 2 on a wrong argument
 * count, 1 when creation fails, and 0 otherwise.
 */
#include "schema/Schema.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_database FILE\n");
        return 2;
    }
    QString error;
    if (!Create_Empty_Database(QString::fromLocal8Bit(argv[1]), &error)) {
        std::fprintf(stderr, "make_database: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
