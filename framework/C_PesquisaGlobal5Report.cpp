/*
 * Runs the multiple-selection search from a parameter record that the caller fills before Open.
 * The caller's statement is wrapped in a filter on the active column when one is named, and
 * changing the filter reopens the query while the dialog is shown. The record returns to its
 * defaults when Open ends, so it must be filled again for each use.
 */
#include "C_PesquisaGlobal5Report.h"

#include "MarcadoresSQL.h"
#include "platform/core/ScopeGuards.h"

#include <QComboBox>
#include <QHBoxLayout>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : TF_PesquisaMultiplaSelecao(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    ComboAtivo = new QComboBox(Panel1);
    ComboAtivo->setObjectName(QStringLiteral("ComboAtivo"));
    // The items are placeholders that retranslate fills; consulta tests their positions, so the
    // order must not change.
    ComboAtivo->addItems({QString(), QString(), QString()});
    ComboAtivo->setCurrentIndex(0);
    static_cast<QHBoxLayout *>(Panel1->layout())->addWidget(ComboAtivo);
    // This signal comes only from a choice by the user, so the index that Open sets does not run
    // the query a second time.
    ui::on(ComboAtivo, &QComboBox::activated, this, [this](int) { ComboAtivoChange(); });
    TF_PesquisaGlobal5Report::retranslate();
}

void TF_PesquisaGlobal5Report::retranslate()
{
    TF_PesquisaMultiplaSelecao::retranslate();
    ComboAtivo->setItemText(0, tr("Ativos"));
    ComboAtivo->setItemText(1, tr("Inativos"));
    ComboAtivo->setItemText(2, tr("Todos"));
}

QString TF_PesquisaGlobal5Report::consulta() const
{
    if (Parametros.nomeCampoAtivo.isEmpty() || ComboAtivo->currentIndex() == 2)
        return Parametros.Sql;
    // With a column ATIVO, position 0 keeps rows where COALESCE(ATIVO, 1) = 1, so 1 and Null pass;
    // position 1 keeps the others, such as 0.
    const QString ativo = QStringLiteral("COALESCE(") + MarcadoresSQL::NomeCampo(Parametros.nomeCampoAtivo) + QStringLiteral(", 1)");
    return QStringLiteral("SELECT * FROM (\n") + Parametros.Sql + QStringLiteral("\n) A WHERE ") + ativo
           + (ComboAtivo->currentIndex() == 0 ? QStringLiteral(" = 1") : QStringLiteral(" <> 1"));
}

void TF_PesquisaGlobal5Report::ComboAtivoChange()
{
    const QString campo = ComboBox1->currentText();
    CursorEspera espera;
    // The statement is built anew, so ticks and an earlier word search are dropped. The grid's
    // columns are new too, which is why the tick column has to be hidden again.
    abreConsulta(consulta(), QString());
    cxGrid1DBTableView1->setColumnHidden(0, !Parametros.utilizaMultiplasSelecao);
    ComboBox1->setCurrentText(campo);
}

std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    const auto reinicia = core::finally([this] {
        Parametros = TParametrosPesquisa();
        QueryConsulta.close();
    });
    ComboAtivo->setVisible(!Parametros.nomeCampoAtivo.isEmpty());
    ComboAtivo->setCurrentIndex(0);
    abreConsulta(consulta(), QString());
    const bool multipla = Parametros.utilizaMultiplasSelecao;
    cxGrid1DBTableView1->setColumnHidden(0, !multipla);
    b_SelecionarTodos->setVisible(multipla);
    b_DesmarcarTodos->setVisible(multipla);
    b_InverterSelecao->setVisible(multipla);
    usaPainel(Parametros.Style == pgWordSearch);
    // Nothing is subtracted here because SEL holds index 0: the default 2 selects the caller's
    // second column. The operator list has no such extra item.
    preencheCampos(Parametros.DefaultField.toInt(), QStringLiteral("SEL"));
    selecionaOperador(Parametros.DefaultOperator.toInt() - 1);
    if (ShowModal() != ui::mrOk)
        return nullptr;
    const int resultado = Parametros.ResultField.toInt();
    if (multipla)
        return selecionados(resultado);
    auto lista = std::make_unique<QStringList>();
    // An index out of range or an empty result gives an empty list, which stays distinct from the
    // null pointer of a cancel.
    if (!QueryConsulta.isEmpty() && resultado >= 1 && resultado < QueryConsulta.fieldCount())
        lista->append(QueryConsulta.field(resultado).asString());
    return lista;
}
