// Saves pictures of the framework's dialogs into a folder, for a look by eye:
//   QT_QPA_PLATFORM=offscreen framework_screenshots /tmp
#include "framework/U_MensagemPadrao.h"
#include "framework/U_VerificaSenha.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

// Fills two framework dialogs with sample text, renders each one to a PNG and prints both paths.
// The folder comes from the first argument, or is the current directory when none is given.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    TF_MensagemPadrao mensagem;
    QFont fonte = mensagem.lblMsg->font();
    fonte.setPointSize(27);
    mensagem.lblMsg->setFont(fonte);
    mensagem.lblMsg->setText(QStringLiteral("Carcaça não encontrada na câmara.\nLeia a etiqueta novamente."));
    mensagem.btnSim->hide();
    mensagem.btnNao->hide();
    mensagem.show();
    // Lets the pending show and layout events run, so the grab sees the dialog with its larger
    // font and without the two hidden buttons.
    QApplication::processEvents();
    const QString arquivoMensagem = folder.filePath(QStringLiteral("fw-mensagem-padrao.png"));
    mensagem.grab().save(arquivoMensagem);

    TF_VerificaSenha senha;
    senha.Usuario->setText(QStringLiteral("INSPETOR"));
    senha.Senha->setText(QStringLiteral("segredo"));
    // This dialog is never shown, so it is fitted to its contents here before the grab.
    senha.adjustSize();
    const QString arquivoSenha = folder.filePath(QStringLiteral("fw-verifica-senha.png"));
    senha.grab().save(arquivoSenha);

    std::printf("%s\n%s\n", qPrintable(arquivoMensagem), qPrintable(arquivoSenha));
    return 0;
}
