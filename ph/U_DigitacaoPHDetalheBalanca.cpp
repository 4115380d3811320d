/*
 * Lets the user choose a scale and keeps the choice in the caller's string at once and in the
 * station's INI file on closing. The list query's cursor links the handlers: activating an entry
 * moves it, and cmbBalancasCloseUp copies the id from the row it stands on. FormClose then writes
 * whatever the string holds, changed or not.
 */
#include "U_DigitacaoPHDetalheBalanca.h"

#include "devices/Rotinas.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "platform/ui/DBControls.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QSettings>
#include <QVBoxLayout>

const QString ArquivoBalancaEstacao = QStringLiteral("NORVA_BALANCA_ANTENA.INI");
const QString SecaoBalancaEstacao = QStringLiteral("F_DigitacaoPHDetalhe");
const QString ChaveBalancaEstacao = QStringLiteral("BALANCA");

namespace {

const QString kIdItem = QStringLiteral("ID_PARAMETRO_BALANCA_ITEM");

} // namespace

// The caller's string is held by reference and written later, so it must outlive the dialog, as
// must the data source.
TF_DigitacaoPHDetalheBalanca::TF_DigitacaoPHDetalheBalanca(ui::DataSource *ds_ParametroBalanca, QString &balanca,
                                                           QWidget *parent)
    : TF_Single_Form5(parent)
    , ds_ParametroBalanca(ds_ParametroBalanca)
    , balanca(balanca)
{
    setObjectName(QStringLiteral("F_DigitacaoPHDetalheBalanca"));

    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(8, 8, 8, 8);
    GroupBox1 = new QGroupBox(clientArea());
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grupo = new QVBoxLayout(GroupBox1);
    cmbBalancas = new ui::DBLookupComboBox(GroupBox1);
    cmbBalancas->setObjectName(QStringLiteral("cmbBalancas"));
    cmbBalancas->keyField = kIdItem;
    cmbBalancas->listField = QStringLiteral("NOME_MODELO_BALANCA");
    cmbBalancas->setListSource(ds_ParametroBalanca);
    cmbBalancas->setMinimumWidth(280);
    grupo->addWidget(cmbBalancas);
    layout->addWidget(GroupBox1);
    layout->addStretch();

    // Choosing an entry moves the list to it, as the lookup combos of the system do.
    ui::on(cmbBalancas, &QComboBox::activated, this, [this](int) {
        if (db::Query *lista = this->ds_ParametroBalanca->dataSet())
            lista->locate(kIdItem, cmbBalancas->keyValue());
    });
    ui::on(cmbBalancas, &ui::DBLookupComboBox::closeUp, this, [this] { cmbBalancasCloseUp(); });

    TF_DigitacaoPHDetalheBalanca::retranslate();
}

TF_DigitacaoPHDetalheBalanca::~TF_DigitacaoPHDetalheBalanca() = default;

void TF_DigitacaoPHDetalheBalanca::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(QStringLiteral("Configuração Balança"));
    GroupBox1->setTitle(QStringLiteral("Balança"));
}

void TF_DigitacaoPHDetalheBalanca::FormShow()
{
    TF_Single_Form5::FormShow();
    db::Query &lista = *ds_ParametroBalanca->dataSet();
    // The combo is then filled from the row the list stands on, not from balanca, so the two agree
    // only when the id was found.
    lista.locate(kIdItem, core::Variant(balanca));
    cmbBalancas->setKeyValue(lista.fieldByName(kIdItem).value());
}

void TF_DigitacaoPHDetalheBalanca::cmbBalancasCloseUp()
{
    // Reads the list's row and not the combo, so it relies on the activated handler having moved
    // the list. Closing the drop-down without a new choice stores the current row's id.
    balanca = ds_ParametroBalanca->dataSet()->fieldByName(kIdItem).asString();
}

void TF_DigitacaoPHDetalheBalanca::FormClose()
{
    const QString arquivo = PastaTemporaria() + ArquivoBalancaEstacao;
    QSettings ini(arquivo, QSettings::IniFormat);
    ini.beginGroup(SecaoBalancaEstacao);
    ini.setValue(ChaveBalancaEstacao, balanca);
    ini.endGroup();
    // QSettings may put off writing and reports a failure only through status(), so the write is
    // forced here before the test; otherwise a failed one would go unnoticed.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw core::Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

void TF_DigitacaoPHDetalheBalanca::done(int result)
{
    // A modal showing ends here without a close event; the dialog closes even when the file could
    // not be written, so that a read-only folder does not hold the screen.
    ui::guard(this, [this] { FormClose(); });
    TF_Single_Form5::done(result);
}

void TF_DigitacaoPHDetalheBalanca::closeEvent(QCloseEvent *event)
{
    // A shown dialog that is closed ends through done(), which runs FormClose once.
    if (isVisible()) {
        QDialog::closeEvent(event);
        return;
    }
    TF_Single_Form5::closeEvent(event);
}
