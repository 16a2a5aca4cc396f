// Answering the program's next file dialog in a dialog test, as a user
// picks the file: the dialog is found once it is up and shown.
#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <string>

namespace talvera::testing {

inline void WhenFileDialog(const std::string& path) {
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [timer, path] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!d || !d->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    d->selectFile(QString::fromStdString(path));
    QMetaObject::invokeMethod(d, "accept");
  });
  timer->start(5);
}

}  // namespace talvera::testing
