#pragma once

#include "platform/ui/Form.h"

#include <QImage>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// The look at a second copy's label before anything is sent: a new-style label drawn from the exact
// printer text at the printer's resolution (unfilled placeholders in red, the commands the drawing
// does not know listed under it, and a line when the label asked for more than the printer takes and
// was drawn cut to it), or an old-style label's text lines as the port gets them.
// "&Imprimir" answers mrOk, "&Cancelar" (or Esc) mrCancel.
class TF_PreviaEtiqueta : public ui::Form
{
    Q_OBJECT
public:
    explicit TF_PreviaEtiqueta(QWidget *parent = nullptr);
    void retranslate() override;

    // The printer text of a ZPL label and the printer's dots a millimetre (8, 12, 24).
    void MostraZPL(const QString &texto, int pontosPorMm);
    void MostraLinhas(const QStringList &linhas);

    QScrollArea *sbxEtiqueta = nullptr;
    QLabel *imgEtiqueta;          // the drawn label
    QPlainTextEdit *memLinhas;    // the old-style label's lines, in a fixed-width font
    QLabel *lblComandos;          // the commands not drawn; hidden when there are none
    QLabel *lblCortada;           // the label was cut to the printer's size; hidden when it was not
    QPushButton *btnImprimir;
    QPushButton *btnCancelar;

    QString textoZPL;                   // the printer text drawn, exactly as it is sent
    QStringList comandosDesconhecidos;  // of the drawn label

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The drawn label made as small as the window needs to show it whole, never larger than drawn.
    void ajustaEtiqueta();
    QImage m_etiqueta;
};
