#include "C_DetailGrid5.h"

#include "C_EntryGrid5.h"
#include "MarcadoresSQL.h"
#include "platform/core/ScopeGuards.h"
#include "session/U_NORVA.h"
#include "platform/ui/DBControls.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QScopeGuard>
#include <QShowEvent>

namespace {

bool editando(const db::Query *query)
{
    return query->state() == db::DataSetState::Edit || query->state() == db::DataSetState::Insert;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));

    // Tool bar: separator, B_Novo, B_Grava, separator, B_Sair.
    auto *row = static_cast<QHBoxLayout *>(ToolBar1->layout());
    // Taken out here and put back below, so that it comes after the new buttons.
    row->removeWidget(B_Sair);
    Template_Separator1 = addSeparator(ToolBar1, QStringLiteral("Template_Separator1"));
    B_Novo = addToolButton(QStringLiteral("B_Novo"), QString());
    B_Grava = addToolButton(QStringLiteral("B_Grava"), QString());
    Template_Separator2 = addSeparator(ToolBar1, QStringLiteral("Template_Separator2"));
    row->insertWidget(row->count() - 1, B_Sair);
    ui::on(B_Novo, &QToolButton::clicked, this, [this](bool) { B_NovoClick(); });
    ui::on(B_Grava, &QToolButton::clicked, this, [this](bool) { B_GravaClick(); });

    // The form's menu takes the place of the plain form's.
    PopupMenu3->removeAction(Sair1);
    // Drops every connection of this signal from the form, so it must come before the connect
    // below; after it, PopupMenu1 would never open.
    disconnect(this, &QWidget::customContextMenuRequested, nullptr, nullptr);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Novo1 = addShortcut(QStringLiteral("Novo1"), QKeySequence(Qt::Key_Insert), [this] { Novo1Click(); });
    Grava1 = addShortcut(QStringLiteral("Grava1"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] { Grava1Click(); });
    PopupMenu1->addActions({Novo1, Grava1});
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(Sair1);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto menuItem = [this](const QString &name, const QKeySequence &keys) {
        auto *action = PopupMenu2->addAction(QString());
        action->setObjectName(name);
        action->setShortcut(keys);
        // Insert is also the key of Novo1, and Qt triggers neither action when two active ones
        // share a key. This context limits the keys to the widgets that carry the actions and
        // their children.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    Adiciona1 = menuItem(QStringLiteral("Adiciona1"), QKeySequence(Qt::Key_Insert));
    Modifica1 = menuItem(QStringLiteral("Modifica1"), QKeySequence(Qt::Key_Return));
    Exclui1 = menuItem(QStringLiteral("Exclui1"), QKeySequence(Qt::CTRL | Qt::Key_Delete));

    OnShow = [this] { FormShow(); };
    TF_DetailGrid5::retranslate();
    ui::guard(this, [this] { TF_DetailGrid5::FormCreate(); });
}

TF_DetailGrid5::~TF_DetailGrid5()
{
    // The list's query outlives this form: unhook the controls from it.
    desligaControles(this);
}

void TF_DetailGrid5::retranslate()
{
    TF_Single_Form5::retranslate();
    B_Novo->setText(tr("&Novo"));
    B_Novo->setToolTip(tr("Gravar e inserir um registro"));
    B_Grava->setText(tr("&Grava"));
    B_Grava->setToolTip(tr("Gravar e fechar a tela"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    Novo1->setText(tr("&Novo"));
    Grava1->setText(tr("&Grava"));
    Adiciona1->setText(tr("&Adiciona"));
    Modifica1->setText(tr("&Modifica"));
    Exclui1->setText(tr("&Exclui"));
}

void TF_DetailGrid5::FormCreate()
{
    // NaTransacao calls OnCommit without testing it, and an empty std::function would throw there
    // and undo the save.
    OnCommit = [](bool) {};
    FirstTabField = focusWidget();
}

void TF_DetailGrid5::LeDireitos()
{
    const DireitosUsuario direitos = DireitosUsuario::Le();
    NO_Insert = direitos.NO_Insert;
    NO_Update = direitos.NO_Update;
    NO_Delete = direitos.NO_Delete;
}

void TF_DetailGrid5::RestauraObjetos()
{
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject &salvo = SavedObjects[size_t(i)];
        // Entry 0 holds the form's own OnShow; controls start at entry 1. The stored class name
        // tells which property to give back: read-only for grids, enabled for buttons and menu
        // items.
        if (i == 0) {
            OnShow = salvo.OnShow;
            continue;
        }
        if (salvo.SavedClass == QLatin1String("TSpeedButton")) {
            if (auto *b = qobject_cast<QWidget *>(salvo.SavedObject))
                b->setEnabled(salvo.Enabled);
        } else if (salvo.SavedClass == QLatin1String("TMenuItem")) {
            if (auto *a = qobject_cast<QAction *>(salvo.SavedObject))
                a->setEnabled(salvo.Enabled);
        } else if (salvo.SavedClass == QLatin1String("TDBGrid")) {
            if (auto *g = qobject_cast<ui::DBGrid *>(salvo.SavedObject))
                g->setReadOnly(salvo.ReadOnly);
        }
    }
}

void TF_DetailGrid5::CancelaEdicao()
{
    // Called once the modal loop has ended. A record still in Edit or Insert was never posted,
    // such as the blank one B_NovoClick opens after each save.
    if (MainTable && editando(MainTable))
        MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(db::Query &MTable)
{
    MainTable = &MTable;
    LeDireitos();
    // Puts back what an earlier lock recorded, since a new record needs usable controls. The count
    // is cleared only afterwards, because RestauraObjetos loops over it.
    RestauraObjetos();
    SavedObjectsCount = 0;
    SaveObjectsNow = false;
    Novo();
    ShowModal();
    CancelaEdicao();
}

void TF_DetailGrid5::AlteraRegistro(db::Query &MTable)
{
    MainTable = &MTable;
    LeDireitos();
    // FormActivate empties OnShow when it locks the form; without this, a later opening would not
    // run the handler.
    if (!OnShow && SavedObjectsCount > 0)
        OnShow = SavedObjects[0].OnShow;
    SaveObjectsNow = NO_Update;
    Altera();
    ShowModal();
    CancelaEdicao();
}

void TF_DetailGrid5::ConsultaRegistro(db::Query &MTable)
{
    MainTable = &MTable;
    // The states are saved, not assumed to be on, because a lock may already have disabled these
    // controls. The guard gives them back even if ShowModal throws.
    const bool grava = B_Grava->isEnabled(), novo = B_Novo->isEnabled();
    const bool grava1 = Grava1->isEnabled(), novo1 = Novo1->isEnabled();
    B_Grava->setEnabled(false);
    B_Novo->setEnabled(false);
    Grava1->setEnabled(false);
    Novo1->setEnabled(false);
    const auto restaura = qScopeGuard([&] {
        B_Grava->setEnabled(grava);
        B_Novo->setEnabled(novo);
        Grava1->setEnabled(grava1);
        Novo1->setEnabled(novo1);
    });
    ShowModal();
}

void TF_DetailGrid5::ExcluiRegistro(db::Query &MTable, bool Pergunta, int Retorno)
{
    // When no question is asked, Retorno is the caller's own answer, and only mrYes deletes.
    if (Pergunta)
        Retorno = ui::MessageDlg(tr("Deseja excluir registro?"), ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo);
    if (Retorno != ui::mrYes)
        return;
    MainTable = &MTable;
    NaTransacao([this] { MainTable->deleteRecord(); }, true, [this] { Cancela(); });
}

void TF_DetailGrid5::NaTransacao(const std::function<void()> &operacao, bool excluindo,
                                 const std::function<void()> &aoFalhar)
{
    // A transaction the caller opened is saved or undone with the record.
    db::Transaction transacao(MainTable->database(), db::Transaction::Open::TakeOver);
    try {
        operacao();
        transacao.applyUpdates({MainTable});
        OnCommit(excluindo);
        transacao.commit();
    } catch (...) {
        transacao.rollback();
        aoFalhar();
        throw;
    }
}

void TF_DetailGrid5::Novo()
{
    MainTable->insert();
}

void TF_DetailGrid5::Altera()
{
    MainTable->edit();
}

void TF_DetailGrid5::Grava()
{
    // A failed save goes back to edit so that the user can correct the record and try again.
    NaTransacao([this] { MainTable->post(); }, false, [this] { Altera(); });
}

void TF_DetailGrid5::Cancela()
{
    MainTable->cancelUpdates();
}

// Makes the focused control finish as if the user had left it, since a shortcut can save without
// moving the focus. The exit handler of a DBEdit is taken out first so that clearFocus does not
// run it; it is then called directly, and an exception from it stops the caller before Grava.
void TF_DetailGrid5::ExecutaOnExit()
{
    QWidget *controle = QApplication::focusWidget();
    if (controle && controle->window() != this)
        controle = nullptr;
    auto *edit = qobject_cast<ui::DBEdit *>(controle);
    std::function<void(QObject *)> aoSair;
    if (edit)
        std::swap(aoSair, edit->onExit);
    // Giving the focus back runs the controls' focus handlers.
    const auto devolve = core::finally([&] {
        // The handler is put back even when it threw, so the next attempt runs it again.
        if (edit)
            edit->onExit = aoSair;
        if (controle && controle->isVisible() && controle->isEnabled())
            controle->setFocus();
    });
    if (controle)
        controle->clearFocus();
    if (aoSair)
        aoSair(controle);
}

void TF_DetailGrid5::B_NovoClick()
{
    ExecutaOnExit();
    Grava();
    Novo();
    // The window is already visible, so no show event will come; calling the handler here prepares
    // the form for the new record, by default by focusing the first field.
    if (OnShow)
        OnShow();
}

void TF_DetailGrid5::B_GravaClick()
{
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_SairClick()
{
    Close();
}

void TF_DetailGrid5::Novo1Click()
{
    // A disabled button ignores click, so the shortcut obeys the same state as the button, as in
    // ConsultaRegistro. The two handlers below work the same way.
    B_Novo->click();
}

void TF_DetailGrid5::Grava1Click()
{
    B_Grava->click();
}

void TF_DetailGrid5::Sair1Click()
{
    B_Sair->click();
}

void TF_DetailGrid5::FormShow()
{
    if (FirstTabField && FirstTabField->isVisible() && FirstTabField->isEnabled())
        FirstTabField->setFocus();
}

void TF_DetailGrid5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui::guard(this, [this] {
        if (OnShow)
            OnShow();
    });
}

bool TF_DetailGrid5::event(QEvent *event)
{
    const bool handled = TF_Single_Form5::event(event);
    // Activation can come many times while the form is open; SaveObjectsNow lets the locking run
    // once per request.
    if (event->type() == QEvent::WindowActivate)
        ui::guard(this, [this] { FormActivate(); });
    return handled;
}

void TF_DetailGrid5::FormActivate()
{
    if (!SaveObjectsNow)
        return;
    if (!isVisible())
        show();
    SavedObjects[0].SavedObject = this;
    SavedObjects[0].OnShow = OnShow;
    OnShow = nullptr;
    SavedObjectsCount = 1;
    const int capacidade = int(SavedObjects.size());
    for (QObject *componente : findChildren<QObject *>()) {
        QString classe;
        bool habilitado = false, somenteLeitura = false;
        // B_Sair and Sair1 match none of these branches and reach the continue, so a locked form
        // can still be closed.
        if (auto *botao = qobject_cast<TToolButton *>(componente); botao && botao != B_Sair) {
            classe = QStringLiteral("TSpeedButton");
            habilitado = botao->isEnabled();
        } else if (auto *item = qobject_cast<QAction *>(componente); item && item != Sair1) {
            classe = QStringLiteral("TMenuItem");
            habilitado = item->isEnabled();
        } else if (auto *grade = qobject_cast<ui::DBGrid *>(componente)) {
            classe = QStringLiteral("TDBGrid");
            habilitado = grade->isEnabled();
            somenteLeitura = grade->readOnly();
        } else {
            continue;
        }
        // Beyond the table the control is still protected, but its state cannot be given back.
        if (SavedObjectsCount < capacidade) {
            TSavedObject &salvo = SavedObjects[size_t(SavedObjectsCount++)];
            salvo.SavedObject = componente;
            salvo.SavedClass = classe;
            salvo.Enabled = habilitado;
            salvo.ReadOnly = somenteLeitura;
        }
        // Grids are tested first because a DBGrid is a QWidget too and would otherwise be
        // disabled; read-only still lets the user move through the rows.
        if (auto *g = qobject_cast<ui::DBGrid *>(componente))
            g->setReadOnly(true);
        else if (auto *w = qobject_cast<QWidget *>(componente))
            w->setEnabled(false);
        else if (auto *a = qobject_cast<QAction *>(componente))
            a->setEnabled(false);
    }
    SaveObjectsNow = false;
}

void TF_DetailGrid5::FormClose(TCloseAction &Action)
{
    if (!MainTable || NO_Update)
        return;
    // The focused control finishes first, so that what its exit handler does to the record counts
    // in the check below.
    if (editando(MainTable))
        ExecutaOnExit();
    // Without cached updates no question is asked; NovoRegistro and AlteraRegistro then cancel the
    // unposted edit once the form has closed.
    if (MainTable->cachedUpdates && (MainTable->updatesPending() || RegistroAlterado(MainTable))) {
        switch (ui::MessageDlg(tr("Dados alterados. Deseja gravar o registro?"), ui::MsgDlgType::Confirmation,
                               ui::mbYes | ui::mbNo | ui::mbCancel)) {
        case ui::mrCancel:
            // caNone makes done return without closing, and the editing goes on.
            Action = TCloseAction::caNone;
            break;
        case ui::mrYes:
            Grava();
            break;
        case ui::mrNo:
            Cancela();
            break;
        default:
            break;
        }
    }
}

void TF_DetailGrid5::done(int result)
{
    // Stays false when an exception cuts FormClose short, so a failed save leaves the form open.
    bool fecha = false;
    ui::guard(this, [&] {
        TCloseAction acao = TCloseAction::caHide;
        FormClose(acao);
        fecha = acao != TCloseAction::caNone;
    });
    if (fecha)
        TF_Single_Form5::done(result);
}

void TF_DetailGrid5::FormKeyPress(QChar &key)
{
    TF_Single_Form5::FormKeyPress(key);
}

void TF_DetailGrid5::CliqueTitulo(ui::DBGrid &grade, int coluna)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors stack in Qt, so the one set above must be taken off on the early return and
    // on exceptions too.
    const auto restaura = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    db::Query *query = grade.gridModel()->query();
    const db::Field *campo = grade.fieldOf(coluna);
    if (!query || !campo)
        return;
    QStringList sql = query->sql();
    // Sorting is done by the query itself: the ORDER BY line is built from the field's server
    // name, and the changed text is set and opened again.
    MarcadoresSQL::TrocaOrdem(sql, MarcadoresSQL::LinhaOrderBy(campo->serverName()),
                              MarcadoresSQL::AdicionaWhere::SemOrderBy, MarcadoresSQL::PrimeiraLinha::Ignora);
    query->setSql(sql);
    query->open();
}
