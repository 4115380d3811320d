#pragma once

#include "platform/ui/Form.h"

#include <exception>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

// The error dialog: every exception that leaves an event handler ends here. The server turns the
// raw text into the user's wording; the raw text is kept for support staff.
class TF_Erro : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QLabel *Image1;
    QLabel *Image2;
    QPushButton *SpeedButton1;
    QPlainTextEdit *Memo1;
    QMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;

    QString sMensagemTecnica;

    // The application's exception handler.
    void Translate(QObject *Sender, const std::exception &E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    void retranslate() override;

    // What the user reads about a lost connection: the session made again at once (restored) or not.
    QString MensagemConexaoPerdida(bool restored) const;

private:
    void TranslateContabil();
    // The dialog as tall as its message needs, so that it is read without scrolling.
    void AjustaAoTexto();
};

// The text of any exception.
QString MensagemDoErro(const std::exception &e);

// The one instance, created when the library is loaded and freed by LibExit.
extern TF_Erro *F_Erro;
