#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "session/U_NORVA.h"

#include <QLabel>
#include <QVBoxLayout>

std::function<void(TF_ProcessarContabilizacaoInconsistencia &)> TF_ProcessarContabilizacaoInconsistencia::Relatorio;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
    , Q_Inconsistencia(std::make_unique<db::Query>(QStringLiteral("Data_Base")))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    resize(820, 460);
    B_Imprime = addToolButton(QStringLiteral("B_Imprime"), QString());

    Q_Inconsistencia->setSql(QStringList{
        QStringLiteral("SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO"),
        QStringLiteral("  FROM NORVA_FIS.INCONSISTENCIA_CONTABILIZACAO I"),
        QStringLiteral(" ORDER BY I.DATA, I.ESPECIE"),
    });

    cxGrid1 = new ui::DBGrid(clientArea());
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setQuery(Q_Inconsistencia.get());
    auto column = [](const char *field, const char *caption, int width) {
        ui::GridColumn c;
        c.name = c.fieldName = QString::fromLatin1(field);
        c.caption = QString::fromUtf8(caption);
        c.readOnly = true;
        c.width = width;
        return c;
    };
    cxGrid1->setColumns({column("CODIGO_EMPRESA", "Empresa", 70), column("DATA", "Data", 90),
                         column("CHAVE", "Chave", 90), column("ESPECIE", "Espécie", 80),
                         column("DOCUMENTO", "Documento", 90), column("DESCRICAO", "Descrição", 380)});
    cxGrid1Footer = new QLabel(clientArea());
    cxGrid1Footer->setObjectName(QStringLiteral("cxGrid1Footer"));
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(cxGrid1Footer);

    ui::on(B_Imprime, &QToolButton::clicked, this, [this](bool) { B_ImprimeClick(); });
    Q_Inconsistencia->afterOpen = [this](db::Query &) { atualizaRodape(); };
    retranslate();
    FormCreate();
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    Q_Inconsistencia->afterOpen = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::retranslate()
{
    TF_Single_Form5::retranslate();
    setWindowTitle(tr("Inconsistências da Contabilização"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    TF_Single_Form5::FormCreate();
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString hoje = core::DateToStr(DataHoraServidor());
    sPeriodoContabil = hoje + QStringLiteral(" a ") + hoje;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow()
{
    TF_Single_Form5::FormShow();
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    if (!Relatorio)
        throw core::Exception(tr("A impressão de relatórios não está disponível nesta instalação."));
    Relatorio(*this);
}

void TF_ProcessarContabilizacaoInconsistencia::atualizaRodape()
{
    // The footer summary: the count of CODIGO_EMPRESA with the format "Total:,0".
    cxGrid1Footer->setText(core::FormatFloat(QStringLiteral("Total:,0"), Q_Inconsistencia->recordCount()));
}
