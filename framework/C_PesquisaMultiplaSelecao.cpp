/*
 * Puts a constant column SEL in front of the caller's columns and uses it as the tick box of each
 * row. Ticks are ordinary edits of that column, held in the query's cache, and on OK the rows are
 * read back from there. SEL is field 0, so the caller's 1-based column numbers serve as field
 * indexes without conversion. Closing the query discards the ticks, so the list is built before
 * Open closes it.
 */
#include "C_PesquisaMultiplaSelecao.h"

#include "MarcadoresSQL.h"
#include "platform/core/ScopeGuards.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace {

// Must match the alias in the statement of abreConsulta and stay in upper case, as preencheCampos
// compares it with upper-case names.
const QString kSel = QStringLiteral("SEL");

} // namespace

TF_PesquisaMultiplaSelecao::TF_PesquisaMultiplaSelecao(QWidget *parent)
    : TF_PesquisaPalavra(QueryConsulta, parent)
{
    setObjectName(QStringLiteral("F_PesquisaMultiplaSelecao"));
    auto *painel = static_cast<QHBoxLayout *>(Panel1->layout());
    const QSize botao(26, 22);
    b_SelecionarTodos = new TToolButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("+"), QString(), botao, Panel1);
    b_DesmarcarTodos = new TToolButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("-"), QString(), botao, Panel1);
    b_InverterSelecao = new TToolButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("*"), QString(), botao, Panel1);
    painel->addWidget(b_SelecionarTodos);
    painel->addWidget(b_DesmarcarTodos);
    painel->addWidget(b_InverterSelecao);

    cxGrid1 = new QFrame(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *moldura = new QVBoxLayout(cxGrid1);
    moldura->setContentsMargins(0, 0, 0, 0);
    cxGrid1DBTableView1 = new ui::DBGrid(cxGrid1);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cxGrid1DBTableView1, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1->popup(cxGrid1DBTableView1->viewport()->mapToGlobal(pos));
    });
    moldura->addWidget(cxGrid1DBTableView1);
    colocaGrade(cxGrid1);

    // SEL exists only in the select list, so a posted tick has no table column to go to; cached
    // updates hold it in memory.
    QueryConsulta.cachedUpdates = true;
    QueryConsulta.updateObject = &UpdateSQL1;
    cxGrid1DBTableView1->setQuery(&QueryConsulta);

    ui::on(b_SelecionarTodos, &QToolButton::clicked, this, [this](bool) { b_SelecionarTodosClick(); });
    ui::on(b_DesmarcarTodos, &QToolButton::clicked, this, [this](bool) { b_DesmarcarTodosClick(); });
    ui::on(b_InverterSelecao, &QToolButton::clicked, this, [this](bool) { b_InverterSelecaoClick(); });
    TF_PesquisaMultiplaSelecao::retranslate();
}

// As a member, the query is destroyed before the child grid that points to it, so the grid is
// detached first.
TF_PesquisaMultiplaSelecao::~TF_PesquisaMultiplaSelecao()
{
    cxGrid1DBTableView1->setQuery(nullptr);
}

void TF_PesquisaMultiplaSelecao::retranslate()
{
    TF_PesquisaPalavra::retranslate();
    b_SelecionarTodos->setToolTip(tr("Selecionar Todos"));
    b_DesmarcarTodos->setToolTip(tr("Desmarcar Todos"));
    b_InverterSelecao->setToolTip(tr("Inverter Seleção"));
}

void TF_PesquisaMultiplaSelecao::abreConsulta(const QString &SQL, const QString &OrderField)
{
    QueryConsulta.close();
    // The caller's statement becomes V, and the markers stand outside it, so a search filters the
    // finished result. The fixed 0 means that a newly opened result starts with no row ticked.
    QStringList linhas{QStringLiteral("SELECT 0 SEL, V.* FROM ("), QStringLiteral("SELECT * FROM ("), SQL,
                       QStringLiteral(")) V"), MarcadoresSQL::Where, MarcadoresSQL::OrderBy};
    if (!OrderField.isEmpty())
        linhas << QStringLiteral("ORDER BY V.") + MarcadoresSQL::NomeCampo(OrderField.trimmed());
    QueryConsulta.setSql(linhas);
    QueryConsulta.open();

    // Grid column i shows field i; a statement of more columns shows its first nine.
    std::vector<ui::GridColumn> colunas;
    // The grid gets ten columns whatever the statement returns. With three caller columns the
    // query has four fields, so columns 0 to 3 are bound and 4 to 9 stay hidden. A ResultField
    // beyond the ninth still works, since selecionados reads the query and not the grid.
    for (int i = 0; i < ColunasGrade; ++i) {
        ui::GridColumn c;
        c.name = QStringLiteral("cxGrid1DBTableView1Column%1").arg(i + 1);
        if (i < QueryConsulta.fieldCount()) {
            const db::Field &f = QueryConsulta.field(i);
            c.fieldName = f.fieldName();
            c.caption = f.displayLabel.isEmpty() ? f.fieldName() : f.displayLabel;
        } else {
            c.visible = false;
        }
        // Only the tick column accepts changes; the caller's data cannot be edited here.
        c.readOnly = i > 0;
        colunas.push_back(c);
    }
    colunas.front().checkBox = true;
    colunas.front().caption.clear();
    cxGrid1DBTableView1->setColumns(std::move(colunas));
}

std::unique_ptr<QStringList> TF_PesquisaMultiplaSelecao::Open(const QString &SQL, int ResultField, int DefaultField,
                                                              int DefaultOperator, const QString &OrderField)
{
    const auto fecha = core::finally([this] { QueryConsulta.close(); });
    abreConsulta(SQL, OrderField);
    usaPainel(true);
    // SEL takes index 0, so the caller's 1-based column number already is the position in the
    // unreduced list.
    preencheCampos(DefaultField, kSel);
    selecionaOperador(DefaultOperator - 1);
    if (ShowModal() != ui::mrOk)
        return nullptr;
    return selecionados(ResultField);
}

std::unique_ptr<QStringList> TF_PesquisaMultiplaSelecao::selecionados(int ResultField)
{
    auto lista = std::make_unique<QStringList>();
    QueryConsulta.first();
    const int linhas = QueryConsulta.recordCount();
    // The field count includes SEL: with three caller columns it is 4, and 1 to 3 are valid.
    // Column 0 is refused because it would answer the ticks themselves. The result is then an
    // empty list, not the null pointer of a cancel.
    if (ResultField < 1 || ResultField >= QueryConsulta.fieldCount())
        return lista;
    const int sel = QueryConsulta.fieldByName(kSel).index();
    if (linhas == 1) {
        lista->append(QueryConsulta.valueAt(0, ResultField).toString());
        return lista;
    }
    cxGrid1DBTableView1->forEachRow([&](int linha) {
        // Values are read by row number, so the query's current row does not move during the walk.
        if (QueryConsulta.valueAt(linha, sel).toString() == QLatin1String("1"))
            lista->append(QueryConsulta.valueAt(linha, ResultField).toString());
    });
    return lista;
}

void TF_PesquisaMultiplaSelecao::marca(int (*novo)(int atual))
{
    if (!QueryConsulta.active() || QueryConsulta.isEmpty())
        return;
    // An edit still pending on the current row is settled before the loop moves away from it.
    QueryConsulta.checkBrowseMode();
    const db::Bookmark atual = QueryConsulta.bookmark();
    db::Field &sel = QueryConsulta.fieldByName(kSel);
    std::vector<int> linhas;
    // The row numbers are gathered first, so that no row is moved to or posted while the grid is
    // still walking its own rows.
    cxGrid1DBTableView1->forEachRow([&](int linha) { linhas.push_back(linha); });
    for (const int linha : linhas) {
        // The grid counts rows from 0 and the record number from 1. `sel` follows the current row,
        // so the move must come before its value is read.
        QueryConsulta.setRecNo(linha + 1);
        QueryConsulta.edit();
        sel.setAsInteger(novo(sel.asInteger()));
        QueryConsulta.post();
    }
    // Puts the user back on the row that was current before the loop.
    QueryConsulta.gotoBookmark(atual);
}

void TF_PesquisaMultiplaSelecao::b_SelecionarTodosClick()
{
    marca([](int) { return 1; });
}

void TF_PesquisaMultiplaSelecao::b_DesmarcarTodosClick()
{
    marca([](int) { return 0; });
}

void TF_PesquisaMultiplaSelecao::b_InverterSelecaoClick()
{
    // Any value other than 0 counts as ticked and becomes 0; a 0 becomes 1, the value that
    // selecionados looks for.
    marca([](int atual) { return atual != 0 ? 0 : 1; });
}
