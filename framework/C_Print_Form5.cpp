/*
 * Gives the report screens their buttons, captions and a shared way to show a report or write it
 * to PDF. The constructor connects three of the buttons; Visualiza and Imprime pass through
 * Guarda, which ends a pending edit, sets BotaoClicado and calls the virtual handler, so a
 * descendant's override runs under the guard. Such a handler can hand its print::Report to Preview
 * or ExportaPDF. The action runs inside the click itself, so the flag matters when the action
 * processes events, as an open dialog does.
 */
#include "C_Print_Form5.h"

#include "framework/U_Preview.h"
#include "platform/core/ScopeGuards.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Language.h"

#include "platform/print/Report.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>

TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    KeyPreview = true;
    B_Visualiza = addToolButton(QStringLiteral("B_Visualiza"), QString());
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QString());
    B_Exportar = addToolButton(QStringLiteral("B_Exportar"), QString());
    B_Envia = addToolButton(QStringLiteral("B_Envia"), QString());
    B_Sair = addToolButton(QStringLiteral("B_Sair"), QString());
    ui::on(B_Visualiza, &QToolButton::clicked, this, [this](bool) { Guarda([this] { B_VisualizaClick(); }); });
    ui::on(B_Imprime, &QToolButton::clicked, this, [this](bool) { Guarda([this] { B_ImprimeClick(); }); });
    // Goes round Guarda: it closes also while an action runs, and takes no focus off the edits
    // first.
    ui::on(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
    // The qualified call runs this class's version, since a descendant is not yet constructed
    // here; a descendant that overrides retranslate has to call its own from its constructor.
    TF_Print_Form5::retranslate();
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::retranslate()
{
    TF_Global_Form5::retranslate();
    setWindowTitle(tr("Relatorio"));
    B_Visualiza->setText(tr("&Visualiza"));
    B_Visualiza->setToolTip(tr("Exibir o relatório em vídeo"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    B_Exportar->setText(tr("E&xportar"));
    B_Exportar->setToolTip(tr("Exportar"));
    B_Envia->setText(tr("&Envia"));
    B_Envia->setToolTip(tr("Enviar E-mail"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
}

void TF_Print_Form5::Guarda(const std::function<void()> &acao)
{
    // Taking the focus off every control completes a pending edit.
    if (QWidget *focado = QApplication::focusWidget(); focado && isAncestorOf(focado))
        focado->clearFocus();
    // The edit above is completed even for a click that is ignored here.
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Clears the flag also when acao raises; otherwise one failed report would leave both buttons
    // dead.
    const auto livre = core::finally([this] { BotaoClicado = false; });
    acao();
}

void TF_Print_Form5::B_VisualizaClick()
{
}

void TF_Print_Form5::B_ImprimeClick()
{
}

void TF_Print_Form5::B_SairClick()
{
    Close();
}

void TF_Print_Form5::B_ConfiguraClick()
{
    QPrinter printer;
    TF_Preview::ExecutaDialogoImpressao(printer, this);
}

// Replaces the base's FormShow, which runs for these screens only if a descendant calls it.
void TF_Print_Form5::FormShow()
{
}

void TF_Print_Form5::FormKeyPress(QChar &key)
{
    EnterMovesOn(*this, key);
}

void TF_Print_Form5::Preview(QObject *, print::Report &Report)
{
    TF_Preview preview(this);
    preview.Execute(Report);
}

void TF_Print_Form5::ExportaPDF(print::Report &Report, const QString &Nome)
{
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (pasta.isEmpty() || !QDir(pasta).exists())
        pasta = QDir::homePath();
    // A name holds no folder separator nor a character the file systems of the plant refuse.
    QString sugerido = Nome;
    // For example, "Lote 12/3: A" becomes "Lote 12-3- A"; without this the "/" would be read as a
    // folder separator.
    sugerido.replace(QRegularExpression(QStringLiteral("[/\\\\:*?\"<>|]")), QStringLiteral("-"));
    QString arquivo;
    const int resultado = ui::ExecuteQtDialog(
        [&]() -> std::unique_ptr<QDialog> {
            auto SaveDialog1 = std::make_unique<QFileDialog>(
                this, tr("Exportar para PDF"), sugerido.isEmpty() ? pasta : QDir(pasta).filePath(sugerido + QStringLiteral(".pdf")),
                tr("Arquivos PDF (*.pdf)"));
            SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
            ui::localizeFileDialog(*SaveDialog1);
            SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
            SaveDialog1->setFileMode(QFileDialog::AnyFile);
            SaveDialog1->setDefaultSuffix(QStringLiteral("pdf"));
            return SaveDialog1;
        },
        [&](QDialog &dialogo) {
            const QStringList escolhidos = static_cast<QFileDialog &>(dialogo).selectedFiles();
            if (!escolhidos.isEmpty())
                arquivo = escolhidos.first();
        });
    if (resultado != ui::mrOk || arquivo.isEmpty())
        return;
    const int paginas = print::writePdf(Report, arquivo);
    // tr puts the count in for %n before arg puts the path in for %1, so a path that holds "%n" is
    // shown as it is.
    ui::MessageDlg(tr("Relatório exportado para o arquivo %1 (%n página(s)).", nullptr, paginas).arg(arquivo),
                   ui::MsgDlgType::Information, ui::mbOK);
}
