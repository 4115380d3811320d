// A picture of the error dialog for a look by eye: erro_screenshot FOLDER.
#include "framework/U_Erro.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    TF_Erro erro;
    erro.Memo1->setPlainText(QStringLiteral("Registro duplicado: já existe um registro com esta chave (empresa_pkey)."));
    erro.show();
    QApplication::processEvents();
    const QString path = folder.filePath(QStringLiteral("erro.png"));
    return erro.grab().save(path) ? 0 : 1;
}
