/*
 * Shows the chamber openings of one slaughter date and production line and lets the user tick,
 * release, print or fill them in. A refresh first has the server generate the openings, then
 * reopens the list; date, line and focus changes all lead to that one path. Ticks and releases are
 * posted through the table, where the before-post step completes or refuses the change and the
 * after-post step sends it to the server. Printing gathers the ticked openings and hands over to a
 * dialog, while editing generates the opening's items and then opens the pH entry. The queries
 * here are shared with both.
 */
#include "U_DigitacaoPH.h"

#include "ph/InstrucoesPH.h"
#include "ph/RelatoriosPH.h"
#include "ph/U_DigitacaoPHDetalhe.h"
#include "ph/U_DigitacaoPHPlanilhaPreenchida.h"
#include "platform/core/Exception.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Dialogs.h"
#include "session/U_NORVA.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <memory>

// Points to the screen constructed last and becomes null by itself when that screen is destroyed.
QPointer<TF_DigitacaoPH> F_DigitacaoPH;

namespace {

// The field name also serves as the column's name, and `banda` is an index into the list given to
// setBands. Columns start read-only: changes go through the click handlers or the pH entry, not
// through typing in a cell.
ui::GridColumn coluna(const char *campo, const QString &titulo, int banda, int largura)
{
    ui::GridColumn c;
    c.name = c.fieldName = QString::fromLatin1(campo);
    c.caption = titulo;
    c.band = banda;
    c.readOnly = true;
    c.width = largura;
    return c;
}

} // namespace

TF_DigitacaoPH::TF_DigitacaoPH(QWidget *parent)
    : TF_EntryGrid5(parent)
{
    setObjectName(QStringLiteral("F_DigitacaoPH"));
    // Room for the whole tool bar and every column at the plant's 1280 × 1024.
    resize(1100, 700);
    F_DigitacaoPH = this;

    Q_LinhaProducao.setSql(InstrucoesPH::LinhasProducao());
    DS_LinhaProducao = new ui::DataSource(&Q_LinhaProducao, this);

    MainTable.setSql(InstrucoesPH::Aberturas());
    // Only the update statement is set here, which is all this screen needs to write ticks,
    // releases and the fields the pH entry changes.
    UPD_MainTable.modifySql = InstrucoesPH::GravaAbertura();
    MainTable.beforePost = [this](db::Query &) { MainTableBeforePost(); };

    Q_ValidaRegistroExpedidos.setSql(InstrucoesPH::ValidaRegistroExpedidos());
    Q_ValidaRegistrosLiberados.setSql(InstrucoesPH::ValidaRegistrosLiberados());
    Q_Relatorio.setSql(InstrucoesPH::Relatorio());
    Q_RelatorioItem.setSql(InstrucoesPH::RelatorioItem());
    Q_Total.setSql(InstrucoesPH::Total());
    Q_TotalChecagem.setSql(InstrucoesPH::TotalChecagem());
    Q_Lotes.setSql(InstrucoesPH::Lotes());
    // The reports work on this screen's own queries and keep a reference to it, so they may not
    // outlive it.
    Relatorios = std::make_unique<TRelatoriosPH>(*this);

    // The filter: slaughter date and production line.
    auto *filtro = new QHBoxLayout;
    auto *rotuloData = new QLabel(clientArea());
    rotuloData->setObjectName(QStringLiteral("lblDataAbate"));
    cxDateEdit1 = new ui::DateEdit(clientArea());
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    auto *rotuloLinha = new QLabel(clientArea());
    rotuloLinha->setObjectName(QStringLiteral("lblLinhaProducao"));
    DBLookupComboBox1 = new ui::DBLookupComboBox(clientArea());
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->keyField = QStringLiteral("ID_LINHA_PRODUCAO");
    DBLookupComboBox1->listField = QStringLiteral("DESCRICAO");
    DBLookupComboBox1->setListSource(DS_LinhaProducao);
    DBLookupComboBox1->setMinimumWidth(260);
    filtro->addWidget(rotuloData);
    filtro->addWidget(cxDateEdit1);
    filtro->addSpacing(16);
    filtro->addWidget(rotuloLinha);
    filtro->addWidget(DBLookupComboBox1);
    filtro->addStretch(1);

    cxGrid1 = new ui::DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuery(&MainTable);

    auto *marcas = new QVBoxLayout;
    auto botao = [this, marcas](const char *nome) {
        auto *b = new QPushButton(clientArea());
        b->setObjectName(QString::fromLatin1(nome));
        // Keeps Enter from pressing one of these buttons when the focus is elsewhere in a dialog.
        b->setAutoDefault(false);
        marcas->addWidget(b);
        return b;
    };
    b_SelecionarTodos = botao("b_SelecionarTodos");
    b_DesmarcarTodos = botao("b_DesmarcarTodos");
    b_InverterSelecao = botao("b_InverterSelecao");
    marcas->addStretch(1);

    auto *corpo = new QHBoxLayout;
    corpo->addWidget(cxGrid1, 1);
    corpo->addLayout(marcas);
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(filtro);
    layout->addLayout(corpo, 1);

    // Openings are made only by the server: no new, delete, filter or print entries.
    B_Novo->hide();
    B_Exclui->hide();
    B_Localiza->hide();
    Novo1->setVisible(false);
    Exclui1->setVisible(false);
    Filtro1->setVisible(false);
    Imprime1->setVisible(false);

    ui::on(b_SelecionarTodos, &QPushButton::clicked, this, [this](bool) { b_SelecionarTodosClick(); });
    ui::on(b_DesmarcarTodos, &QPushButton::clicked, this, [this](bool) { b_DesmarcarTodosClick(); });
    ui::on(b_InverterSelecao, &QPushButton::clicked, this, [this](bool) { b_InverterSelecaoClick(); });
    ui::on(cxGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) {
        if (!MainTable.isEmpty())
            B_AlteraClick();
    });
    // A tick box is toggled by a click on its cell, or by Space there.
    const auto caixa = [this](const QModelIndex &index) {
        const auto &colunas = cxGrid1->gridModel()->columns();
        // The column is recognised by its field and not by its position, so reordering the columns
        // in montaColunas does not break the tick boxes.
        const QString campo = colunas[size_t(index.column())].fieldName;
        if (campo == QLatin1String("IMPRIMIR"))
            ImprimirClick(index.row());
        else if (campo == QLatin1String("LIBERADA"))
            LiberadaClick(index.row());
    };
    ui::on(cxGrid1, &QAbstractItemView::clicked, this, caixa);
    ui::on(cxGrid1, &ui::DBGrid::checkBoxPressed, this, caixa);
    // The filter refreshes when the date changes, when the date edit is left and when a line is
    // chosen.
    ui::on(cxDateEdit1, &QDateEdit::dateChanged, this, [this](const QDate &) {
        // A date set before the screen is shown must not query the server; FormShow does the first
        // refresh.
        if (isVisible())
            B_Localiza->click();
    });
    // Leaving the date edit for another control of the screen refreshes too, once however many focus
    // events the move takes; the calendar pop-up and another window taking the focus (the pH entry
    // it opens) are not leaving it.
    m_aoMudarFoco = ui::on(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *agora) {
        // The focus may sit on a child of the date edit, so a move between the two counts as
        // staying in it.
        const auto naData = [this](QWidget *w) { return w && (w == cxDateEdit1 || cxDateEdit1->isAncestorOf(w)); };
        if (naData(antes) && agora && !naData(agora) && agora->window() == this && isVisible())
            B_Localiza->click();
    });
    // Qt sends activated for a user's choice and not for an index changed by code, so choosing the
    // same line again also refreshes.
    ui::on(DBLookupComboBox1, &QComboBox::activated, this, [this](int) { B_Localiza->click(); });
    // With no registered database of that name there is no notice to subscribe to, and the screen
    // works without reloading on reconnection.
    if (db::Database *base = db::Database::find(MainTable.databaseName))
        m_aoMudarConexao = base->onConnectionChange([this](bool conectado) { RecarregarAberturas(conectado); });
    // Runs last, as it puts texts on the widgets and columns on the grid created above. The class
    // is named because virtual calls do not reach derived classes from a constructor.
    TF_DigitacaoPH::retranslate();
}

// The connection to the server was lost, or is back: the openings are shown as the server holds them,
// nothing unwritten is left on screen as if it had been saved, and an opening that the pH entry is
// editing stays in edit.
void TF_DigitacaoPH::RecarregarAberturas(bool conectado)
{
    // Read before the cancel below, which ends the edit and would lose this answer.
    const bool editando = MainTable.state() == db::DataSetState::Edit;
    core::Variant abertura;
    if (MainTable.active()) {
        if (!MainTable.isEmpty())
            abertura = MainTable.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).value();
        // First the row in edit is given up, then the posted changes that are still cached. The
        // key was taken above so that the same opening can be found again after the reload.
        MainTable.cancel();
        MainTable.cancelUpdates();
    }
    // Also when a reload that the loss broke left the list closed.
    if (conectado && isVisible()) {
        MainTable.close();
        MainTable.open();
        if (!abertura.isNullOrEmpty())
            MainTable.locate(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), abertura);
    }
    // Applies to a lost connection as well as to a restored one: the row goes back into edit with
    // its unwritten values dropped, so the pH entry can go on using it.
    if (editando && MainTable.active() && !MainTable.isEmpty())
        MainTable.edit();
}

TF_DigitacaoPH::~TF_DigitacaoPH()
{
    // The window's own destruction moves the focus; by then this screen is no longer one.
    QObject::disconnect(m_aoMudarFoco);
    // The hook captures this screen and the grid points to its table. Both links are cut before
    // the members are torn down, so nothing calls back into a half-destroyed object.
    MainTable.beforePost = nullptr;
    cxGrid1->setQuery(nullptr);
}

void TF_DigitacaoPH::retranslate()
{
    TF_EntryGrid5::retranslate();
    setWindowTitle(tr("Digitação de PH"));
    B_Altera->setText(tr("&Preencher Planilha"));
    B_Altera->setToolTip(tr("Abre a planilha da abertura selecionada para digitar o pH"));
    B_Pesquisa_Principal->setText(tr("Pesqui&sa"));
    B_Filtro->setText(tr("Imprimir Planilha &Coleta"));
    B_Filtro->setToolTip(tr("Imprime a planilha de coleta das aberturas marcadas"));
    B_Print->setText(tr("&Imprimir Planilha Preenchida"));
    B_Print->setToolTip(tr("Imprime a planilha preenchida das aberturas marcadas"));
    b_SelecionarTodos->setText(tr("Selecionar Todos"));
    b_DesmarcarTodos->setText(tr("Desmarcar Todos"));
    b_InverterSelecao->setText(tr("Inverter Seleção"));
    // The two labels have no member and are found by the object names given in the constructor;
    // the names must match, as the result is used without a null test.
    findChild<QLabel *>(QStringLiteral("lblDataAbate"))->setText(tr("Data de Abate"));
    findChild<QLabel *>(QStringLiteral("lblLinhaProducao"))->setText(tr("Linha de Produção"));
    montaColunas();
}

// Describes all columns anew, so it serves both a change of language and a line that starts or
// stops using the release. Band 1 holds the closing and band 2 the opening; bands 0 and 3 have no
// caption.
void TF_DigitacaoPH::montaColunas()
{
    cxGrid1->setBands({{QString()}, {tr("Fechamento")}, {tr("Abertura")}, {QString()}});
    // The two tick boxes are toggled and posted by the grid's click handler alone: were the cells
    // checkable too, a click on the box would toggle it twice and change nothing.
    auto liberada = coluna("LIBERADA", tr("Liberada"), 3, 70);
    liberada.checkBox = true;
    liberada.visible = m_utilizaLiberacao;
    auto imprimir = coluna("IMPRIMIR", tr("Imprimir"), 3, 70);
    imprimir.checkBox = true;
    // Hidden but needed: marking and printing read each row's key from the grid through this
    // column.
    auto id = coluna("ID_HISTORICO_ABERTURA_CAMARA", QString(), 0, 0);
    id.visible = false;
    auto fechamento = coluna("DATA_FECHAMENTO_CAMARA", tr("Data/Hora"), 1, 140);
    fechamento.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    auto abertura = coluna("DATA_ABERTURA_CAMARA", tr("Data/Hora"), 2, 140);
    abertura.displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    cxGrid1->setColumns({coluna("DESCRICAO_CAMARA", tr("Câmara"), 0, 220), id, fechamento,
                         coluna("SEQUENCIA_FECHAMENTO", tr("Sequência"), 1, 80), abertura,
                         coluna("SEQUENCIA_ABERTURA", tr("Sequência"), 2, 80), imprimir, liberada});
}

void TF_DigitacaoPH::FormShow()
{
    TF_EntryGrid5::FormShow();
    Q_LinhaProducao.close();
    Q_LinhaProducao.open();
    if (!Q_LinhaProducao.isEmpty())
        DBLookupComboBox1->setKeyValue(Q_LinhaProducao.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value());
    {
        // Setting the date would start a refresh of its own when the screen already counts as
        // visible. With the signal held back, line and date are both in place before the single
        // refresh below.
        const QSignalBlocker semAtualizar(cxDateEdit1);
        cxDateEdit1->setDate(DataHoraServidor().date());
    }
    // The button is hidden, yet click() still works on it; it would do nothing only if the button
    // were disabled.
    B_Localiza->click();
    bkpSQL = Q_RelatorioItem.sqlText();
}

void TF_DigitacaoPH::B_LocalizaClick()
{
    // A refresh started by what this one does (a message, a focus change) would generate again.
    if (m_atualizando)
        return;
    // The flag returns to false on every way out, including an exception from the server, so a
    // failed refresh does not block the next one.
    const QScopedValueRollback atualizando(m_atualizando, true);
    TF_EntryGrid5::B_LocalizaClick();
    const core::Variant linha = DBLookupComboBox1->keyValue();
    const core::TDateTime dataAbate = core::TDateTime::fromDate(cxDateEdit1->date());
    {
        db::Query gera(QStringLiteral("Data_Base"));
        gera.setSql(InstrucoesPH::GeraAberturas());
        gera.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linha.isNullOrEmpty() ? 0 : linha.toDouble());
        gera.paramByName(QStringLiteral("data_abate")).setAsDateTime(dataAbate);
        // Must run before the table is reopened below, or openings generated just now would be
        // absent until the next refresh.
        gera.execSql();
    }
    MainTable.close();
    MainTable.paramByName(QStringLiteral("id_linha_producao")).setAsFloat(linha.isNullOrEmpty() ? 0 : linha.toDouble());
    MainTable.paramByName(QStringLiteral("data_abate")).setAsDateTime(dataAbate);
    MainTable.open();

    bool utilizaLiberacao = false;
    // Cleared first, so that with no line chosen, or one that is not found, the pH entry does not
    // receive the company of the previous line. The pH entry gets a pointer to this member.
    empresaLinha = core::Variant::null();
    if (!linha.isNullOrEmpty() && Q_LinhaProducao.locate(QStringLiteral("ID_LINHA_PRODUCAO"), linha)) {
        empresaLinha = Q_LinhaProducao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        utilizaLiberacao = Q_LinhaProducao.fieldByName(QStringLiteral("UTILIZA_LIBERACAO_CAMARA")).asInteger() == 1;
    }
    // The columns are rebuilt only when the answer changes, since most refreshes stay with the
    // same kind of line.
    if (utilizaLiberacao != m_utilizaLiberacao) {
        m_utilizaLiberacao = utilizaLiberacao;
        montaColunas();
    }
}

// Runs before each post of an opening. It turns the typed codes into ids whatever the state, then,
// for an edited row only, guards the maturation mark and stamps or withdraws the release. A
// refusal ends in Abort, so the post does not go through.
void TF_DigitacaoPH::MainTableBeforePost()
{
    db::Field &codigoCamara = MainTable.fieldByName(QStringLiteral("CODIGO_CAMARA"));
    // An emptied code clears the id as well; otherwise the row would keep pointing to the earlier
    // chamber. The employee's id below follows the same rule.
    MainTable.fieldByName(QStringLiteral("ID_CAMARA"))
        .setValue(codigoCamara.isNull() ? core::Variant::null()
                                        : BuscaValor(QStringLiteral("NORVA_MAT.CAMARA"), QStringLiteral("ID_CAMARA"),
                                                     QStringLiteral("CODIGO_CAMARA"), codigoCamara.value(), QString()));
    db::Field &codigoEntidade = MainTable.fieldByName(QStringLiteral("CODIGO_ENTIDADE"));
    MainTable.fieldByName(QStringLiteral("id_entidade_funcionario"))
        .setValue(codigoEntidade.isNull() ? core::Variant::null()
                                          : BuscaValor(QStringLiteral("NORVA_VEN.ENTIDADE"), QStringLiteral("ID_ENTIDADE"),
                                                       QStringLiteral("CODIGO_ENTIDADE"), codigoEntidade.value(), QString()));
    if (MainTable.state() != db::DataSetState::Edit)
        return;

    db::Field &maturacao = MainTable.fieldByName(QStringLiteral("MATURACAO"));
    // Compared as text, so null and empty count as equal. A post that only changes a tick skips
    // this query.
    if (maturacao.oldValue().toString() != maturacao.newValue().toString()) {
        Q_ValidaRegistroExpedidos.close();
        Q_ValidaRegistroExpedidos.paramByName(QStringLiteral("ID_HIST_ABERTURA_CAMARA_ITEM")).setAsFloat(0);
        Q_ValidaRegistroExpedidos.paramByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"))
            .setAsFloat(MainTable.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat());
        Q_ValidaRegistroExpedidos.open();
        for (Q_ValidaRegistroExpedidos.first(); !Q_ValidaRegistroExpedidos.eof(); Q_ValidaRegistroExpedidos.next()) {
            // The first row that refuses decides. Within one row, shipped is tested before
            // deboned, so a carcass with both marks gives the shipping message. The row stays in
            // edit here, and the user can correct the mark.
            if (Q_ValidaRegistroExpedidos.fieldByName(QStringLiteral("EXPEDIDO")).asInteger() == 1) {
                ui::MessageDlg(tr("Não é possível alterar o indicativo de Maturação da Câmara, pois já existem carcaças expedidas!"),
                               ui::MsgDlgType::Warning, ui::mbOK);
                core::Abort();
            }
            if (Q_ValidaRegistroExpedidos.fieldByName(QStringLiteral("CANCELADO")).asInteger() == 1) {
                ui::MessageDlg(tr("Não é possível alterar o indicativo de Maturação da Câmara, pois já existem carcaças desossadas!"),
                               ui::MsgDlgType::Warning, ui::mbOK);
                core::Abort();
            }
        }
    }

    db::Field &liberada = MainTable.fieldByName(QStringLiteral("LIBERADA"));
    // A post that leaves the release alone ends here, so the stamp of an earlier release is not
    // renewed; what follows concerns the release only.
    if (liberada.newValue().toString() == liberada.oldValue().toString())
        return;
    if (liberada.asInteger() != 1) {
        Q_ValidaRegistrosLiberados.close();
        // Despite the parameter's name, the value is today's date on the server, without the time,
        // and not the slaughter date of the filter.
        Q_ValidaRegistrosLiberados.paramByName(QStringLiteral("DATA_ABATE")).setAsDateTime(DataHoraServidor().datePart());
        Q_ValidaRegistrosLiberados.paramByName(QStringLiteral("ID_CAMARA"))
            .setAsFloat(MainTable.fieldByName(QStringLiteral("ID_CAMARA")).asFloat());
        Q_ValidaRegistrosLiberados.open();
        if (!Q_ValidaRegistrosLiberados.isEmpty()) {
            ui::MessageDlg(tr("Atenção não foi possivel desfazer a liberação da Câmara, pois já existe carcaças endereçadas com data posterior!"),
                           ui::MsgDlgType::Warning, ui::mbOK);
            // Unlike the maturation refusal, this one gives up the whole edit, which brings the
            // tick back to its stored value before the post is stopped.
            MainTable.cancel();
            core::Abort();
        }
        MainTable.fieldByName(QStringLiteral("DATA_LIBERACAO")).clear();
        MainTable.fieldByName(QStringLiteral("USUARIO_LIBERACAO")).clear();
    } else {
        // Time and user are taken from the server session and written in the same post as the
        // mark; withdrawing the release clears both above, so the three fields agree.
        MainTable.fieldByName(QStringLiteral("DATA_LIBERACAO")).setAsDateTime(DataHoraServidor());
        MainTable.fieldByName(QStringLiteral("USUARIO_LIBERACAO")).setAsString(UsuarioBanco());
    }
}

void TF_DigitacaoPH::MainTableAfterPost()
{
    TF_EntryGrid5::MainTableAfterPost();
    // Sends the row just posted to the server, so each tick or release is written on its own and
    // not held for a later save.
    MainTable.database().applyUpdates({&MainTable});
}

// Applies `novoValor` to every opening the grid shows. It gets the current mark and the key, and
// returns the new mark or a negative number to leave the row alone.
void TF_DigitacaoPH::marcaImprimir(const std::function<int(int atual, double id)> &novoValor)
{
    std::vector<double> ids;
    const int colunaId = cxGrid1->gridModel()->columnOfField(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"));
    // The keys are gathered first because locating, editing and posting move the table's current
    // record, and the grid walks over that same table.
    cxGrid1->forEachRow([&](int row) { ids.push_back(cxGrid1->gridModel()->cellValue(row, colunaId).toDouble()); });
    for (double id : ids) {
        // An opening that is no longer in the table is passed over and the rest are still marked.
        if (!MainTable.locate(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"), core::Variant(id)))
            continue;
        const int atual = MainTable.fieldByName(QStringLiteral("IMPRIMIR")).asInteger();
        const int novo = novoValor(atual, id);
        if (novo < 0)
            continue;
        MainTable.edit();
        MainTable.fieldByName(QStringLiteral("IMPRIMIR")).setAsInteger(novo);
        MainTable.post();
    }
}

void TF_DigitacaoPH::b_SelecionarTodosClick()
{
    marcaImprimir([](int, double) { return 1; });
}

void TF_DigitacaoPH::b_DesmarcarTodosClick()
{
    marcaImprimir([](int, double) { return 0; });
}

void TF_DigitacaoPH::b_InverterSelecaoClick()
{
    // Starts over on each click, or the opening toggled last time could be skipped. For keys 7, 7,
    // 8, all unticked, the first 7 is ticked, the second is left alone and 8 is ticked. Only
    // neighbours are compared, so repeated keys have to be adjacent.
    m_ultimoInvertido = 0;
    marcaImprimir([this](int atual, double id) {
        // A row whose opening was just toggled is not toggled back.
        if (id == m_ultimoInvertido)
            return -1;
        m_ultimoInvertido = id;
        return atual == 1 ? 0 : 1;
    });
}

void TF_DigitacaoPH::ImprimirClick(int row)
{
    // Grid rows count from 0 and records from 1, so row 0 is record 1. The clicked row has to be
    // made current before its mark is read.
    MainTable.setRecNo(row + 1);
    const int atual = MainTable.fieldByName(QStringLiteral("IMPRIMIR")).asInteger();
    MainTable.edit();
    MainTable.fieldByName(QStringLiteral("IMPRIMIR")).setAsInteger(atual == 0 ? 1 : 0);
    MainTable.post();
}

void TF_DigitacaoPH::LiberadaClick(int row)
{
    // The release is written at once.
    MainTable.setRecNo(row + 1);
    const int atual = MainTable.fieldByName(QStringLiteral("LIBERADA")).asInteger();
    MainTable.edit();
    MainTable.fieldByName(QStringLiteral("LIBERADA")).setAsInteger(atual == 1 ? 0 : 1);
    // The post passes through MainTableBeforePost, which stamps the release or refuses to withdraw
    // it, and then through MainTableAfterPost, which sends it to the server.
    MainTable.post();
}

void TF_DigitacaoPH::B_AlteraClick()
{
    TF_EntryGrid5::B_AlteraClick();
    if (MainTable.isEmpty())
        return;
    // Ends an edit still open on the list, so that the pH entry starts from a settled row.
    MainTable.checkBrowseMode();
    {
        db::Query gera(QStringLiteral("Data_Base"));
        gera.setSql(InstrucoesPH::GeraItens());
        gera.paramByName(QStringLiteral("id_historico_abertura_camara"))
            .setAsFloat(MainTable.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat());
        // The items are generated before the window opens, since it has to find them when it loads
        // the opening.
        gera.execSql();
    }
    // The window has a parent but is owned by this pointer; deleting it here also takes it off the
    // parent's list of children. It receives pointers to this screen's queries and must not
    // outlive it.
    std::unique_ptr<TF_DigitacaoPHDetalhe> detalhe(
        new TF_DigitacaoPHDetalhe(this, {DS_MainTable, &Q_LinhaProducao, &Q_ValidaRegistroExpedidos, &empresaLinha}));
    F_DigitacaoPHDetalhe = detalhe.get();
    // Declared after the window, so it runs before the window is destroyed, also on an exception:
    // the global pointer does not refer to a dead window.
    const auto esquece = qScopeGuard([] { F_DigitacaoPHDetalhe = nullptr; });
    // The window is destroyed as soon as this call returns.
    detalhe->AlteraRegistro(MainTable);
}

void TF_DigitacaoPH::B_FiltroClick()
{
    // "Imprimir Planilha Coleta": the blank collection sheet.
    m_remetente = B_Filtro;
    // Both prints share one routine, which learns from m_remetente which button was used.
    B_PrintClick();
}

void TF_DigitacaoPH::B_PrintClick()
{
    QObject *remetente = m_remetente ? m_remetente : B_Print;
    // Reset at once, before anything below can throw or abort, so that a later direct click on
    // B_Print is not taken for the blank sheet. A direct click leaves it null, which means the
    // filled sheet.
    m_remetente = nullptr;
    TF_EntryGrid5::B_PrintClick();
    // Has to be set before the reports are built: it chooses the layout of the totals and is
    // passed to the queries.
    preenchido = remetente == B_Filtro ? 0 : 1;
    repaint();
    // Cleared before the ticked keys go in, so that this print starts from its own selection.
    LimpaClausulaIn(0);
    int marcados = 0;
    const int colunaImprimir = cxGrid1->gridModel()->columnOfField(QStringLiteral("IMPRIMIR"));
    const int colunaId = cxGrid1->gridModel()->columnOfField(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA"));
    std::vector<double> ids;
    // Reads the cells of the grid and not the table, so looking for ticks does not move the
    // current record.
    cxGrid1->forEachRow([&](int row) {
        if (cxGrid1->gridModel()->cellValue(row, colunaImprimir).toString() == QLatin1String("1"))
            ids.push_back(cxGrid1->gridModel()->cellValue(row, colunaId).toDouble());
    });
    for (double id : ids) {
        InsereClausulaIn(0, core::Variant(id));
        ++marcados;
    }
    if (marcados == 0) {
        ui::MessageDlg(tr("É necessário selecionar o(s) histórico(s) que deseja Imprimir."), ui::MsgDlgType::Error, ui::mbOK);
        cxGrid1->setFocus();
        // Leaves the handler silently after the message; the print dialog below is reached only
        // with at least one opening ticked.
        core::Abort();
    }
    TF_DigitacaoPHPlanilhaPreenchida planilha(*this, this);
    planilha.ShowModal();
}

void TF_DigitacaoPH::FormClose()
{
    TF_EntryGrid5::FormClose();
    // Ends an edit left open on the list, so that closing the screen does not leave a row half
    // changed.
    MainTable.checkBrowseMode();
}
