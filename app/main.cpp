// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, the event loop and shutdown.
#include <QApplication>
#include <memory>

#include "app/application_frame.h"

int main(int argc, char** argv) { return kalmira::RunApplication(argc, argv); }
