/*
 * Runs a modal search over the caller's Query and answers with one column of the chosen row. Open
 * discards the previous results and shows the dialog; B_OKClick copies the current row into
 * m_resultados, which is why the values outlive the Query that Open closes on its way out.
 */
#include "C_PesquisaGlobal.h"

#include "platform/core/ScopeGuards.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : TF_PesquisaGlobal5(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    // The caller's statement decides the column and compares in capitals.
    ComboBox1->hide();
    RadioMaiuscula->hide();
    RadioMinuscula->hide();
    RadioIdentico->hide();
    ComboBox2->clear();
    // Placeholders: retranslate fills in the texts by index, and B_LocalizaClick relies on the
    // same order.
    ComboBox2->addItems({QString(), QString(), QString()});
    ComboBox2->setCurrentIndex(0);
    TF_PesquisaGlobal::retranslate();
}

void TF_PesquisaGlobal::retranslate()
{
    TF_PesquisaGlobal5::retranslate();
    if (ComboBox2->count() == 3) {
        ComboBox2->setItemText(0, tr("Conteúdo"));
        ComboBox2->setItemText(1, tr("Iniciado por"));
        ComboBox2->setItemText(2, tr("Terminado por"));
    }
}

core::Variant TF_PesquisaGlobal::Open()
{
    m_resultados.clear();
    usaPainel(UsaWordSearch);
    // Closes the Query however Open ends, by OK, cancel or an exception.
    const auto fecha = core::finally([this] { Query.close(); });
    if (!Query.active())
        Query.open();
    if (ShowModal() == ui::mrOk)
        return GetResults(ResultField);
    return core::Variant::null();
}

core::Variant TF_PesquisaGlobal::GetResults(int indice) const
{
    if (indice < 1 || indice > int(m_resultados.size()))
        return core::Variant::null();
    return m_resultados[size_t(indice - 1)];
}

// With no row to choose, the list stays empty and GetResults answers Null.
void TF_PesquisaGlobal::B_OKClick()
{
    m_resultados.clear();
    if (Query.active() && !Query.isEmpty())
        for (const db::Field *f : Query.fields())
            m_resultados.push_back(f->value());
    TF_PesquisaGlobal5::B_OKClick();
}

// Typing "ana" searches for "%ANA%", "ANA%" or "%ANA", by the chosen option. A single hit is
// accepted at once as if OK had been clicked; with none the dialog stays open for another word.
void TF_PesquisaGlobal::B_LocalizaClick()
{
    CursorEspera espera;
    const QString palavra = Word_Search->text().trimmed().toUpper();
    QString valor;
    switch (ComboBox2->currentIndex()) {
    case 1:
        valor = palavra + u'%';
        break;
    case 2:
        valor = u'%' + palavra;
        break;
    default:
        valor = u'%' + palavra + u'%';
        break;
    }
    Query.close();
    Query.paramByName(ParametroWordSearch).setAsString(valor);
    Query.open();
    if (Query.recordCount() == 1)
        B_OKClick();
    else if (Query.recordCount() > 1)
        Query.first();
}
