/*
 * Entry point; its exit status is the desktop application's.
 */
#include "app/gui/QuillonApplication.h"

int main(int argc, char** argv)
{
    return quillon::RunQuillonApplication(argc, argv);
}
