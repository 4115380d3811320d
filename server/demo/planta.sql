-- Demo plant: two companies, their lines, four cold chambers, a slaughter day of 1,000 cattle
-- (2,000 half carcasses) in 20 lots, destinations with their pH limits, motives of disqualification,
-- employees with and without permissions, database users and the devices of one station.
--
-- Run by psql as the superuser on a fresh database holding server/schema, with these variables
-- (scripts/lib/demo.sh sets them):
--   estacao        the station name as the client computes it (ClientName, else the host name)
--   porta_leitor   the barcode reader's port: a device path (/dev/pts/N) or a name mapped in PORTAS.INI
--   porta_ph       the pH meter's port, likewise
--   balanca_serial             the rail scale's serial port (the station's default scale)
--   balanca_ip, balanca_porta   the rail scale on TCP
--   data_abate     the slaughter date (dd/mm/yyyy); today when not given
--   app_user       the application login (NORVA when not given)
--   senha_usuario  password of the SUPERVISOR login this file creates (no login without it)

SET search_path = pg_catalog, public;

\set ON_ERROR_STOP 1
\if :{?estacao}
\else
\set estacao DEMO
\endif
\if :{?porta_leitor}
\else
\set porta_leitor COM1
\endif
\if :{?porta_ph}
\else
\set porta_ph COM2
\endif
\if :{?balanca_serial}
\else
\set balanca_serial COM3
\endif
\if :{?balanca_ip}
\else
\set balanca_ip 127.0.0.1
\endif
\if :{?balanca_porta}
\else
\set balanca_porta 9100
\endif
\if :{?data_abate}
\else
\set data_abate ''
\endif
\if :{?app_user}
\else
\set app_user NORVA
\endif

BEGIN;

SELECT set_config('demo.data_abate',
                  to_char(COALESCE(to_date(NULLIF(:'data_abate', ''), 'DD/MM/YYYY'), current_date), 'YYYY-MM-DD'),
                  false) \g /dev/null

CREATE TEMP TABLE demo_dia AS
SELECT current_setting('demo.data_abate')::timestamp(0) AS data_abate;

-- Companies and settings --------------------------------------------------------------------------

INSERT INTO norva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, inscricao_estadual, cidade, uf, sif)
VALUES (1, 'Frigorífico Vale do Norte Ltda', 'Vale do Norte', '12.345.678/0001-90', '13.245.678-9', 'Barra do Garças', 'MT', '2918'),
       (2, 'Frigorífico Serra Azul S.A.', 'Serra Azul', '98.765.432/0001-10', '28.654.321-0', 'Araguaína', 'TO', '4507');

-- The first company's logo, at the head of its reports (a PNG, 360 × 150).
UPDATE norva_fis.empresa
   SET logotipo = decode('89504e470d0a1a0a0000000d4948445200000168000000960803000000c4d4e23a00000300504c54450000000000330000660000990000cc'
       '0000ff0033000033330033660033990033cc0033ff0066000066330066660066990066cc0066ff0099000099330099660099990099cc0099'
       'ff00cc0000cc3300cc6600cc9900cccc00ccff00ff0000ff3300ff6600ff9900ffcc00ffff3300003300333300663300993300cc3300ff33'
       '33003333333333663333993333cc3333ff3366003366333366663366993366cc3366ff3399003399333399663399993399cc3399ff33cc00'
       '33cc3333cc6633cc9933cccc33ccff33ff0033ff3333ff6633ff9933ffcc33ffff6600006600336600666600996600cc6600ff6633006633'
       '336633666633996633cc6633ff6666006666336666666666996666cc6666ff6699006699336699666699996699cc6699ff66cc0066cc3366'
       'cc6666cc9966cccc66ccff66ff0066ff3366ff6666ff9966ffcc66ffff9900009900339900669900999900cc9900ff993300993333993366'
       '9933999933cc9933ff9966009966339966669966999966cc9966ff9999009999339999669999999999cc9999ff99cc0099cc3399cc6699cc'
       '9999cccc99ccff99ff0099ff3399ff6699ff9999ffcc99ffffcc0000cc0033cc0066cc0099cc00cccc00ffcc3300cc3333cc3366cc3399cc'
       '33cccc33ffcc6600cc6633cc6666cc6699cc66cccc66ffcc9900cc9933cc9966cc9999cc99cccc99ffcccc00cccc33cccc66cccc99cccccc'
       'ccccffccff00ccff33ccff66ccff99ccffccccffffff0000ff0033ff0066ff0099ff00ccff00ffff3300ff3333ff3366ff3399ff33ccff33'
       'ffff6600ff6633ff6666ff6699ff66ccff66ffff9900ff9933ff9966ff9999ff99ccff99ffffcc00ffcc33ffcc66ffcc99ffccccffccffff'
       'ff00ffff33ffff66ffff99ffffccffffff000000ad7575883636a05e5ec69e9ea16060000000000000000000000000000000000000000000'
       '0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000'
       '00000000000000000000000000000000000000000000000000b29834f90000010074524e53ffffffffffffffffffffffffffffffffffffff'
       'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff'
       'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff'
       'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff'
       'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffff00ffffffffff000000000000000000000000000000000000000000'
       '000000000000000000000000008b1fad20000000097048597300000ec400000ec401952b0e1b000005034944415478daed9d4b76ea301044'
       'd9218be9592f26b39e69319ab19d775ec0b6fe929d084eec5ba3048c814b532a7d2c6e0ff416dd400068402340031ad0b94c55e48e0e4944'
       'd546403b05d6cfa5ae031accb350c7a00d40bf27ab83a69c7fb7a86ba069007fbb612c83a69e67d6f40d7f7e8f4fafa01d5466c865a0318e'
       'b9e671a3a0df53d2370afa3d25bd8086c82cc5a0891cb383c70de7788f7700fabda0e97dcfee8703fabda0e1313b76001ad0804680067438'
       '06dee83f259d54df99cf74dd590babafb4f027ade8f6544ef1de68d2ad1441013d5cb319525fa5a480de13dccbcfe68a9f42b2e604d0636a'
       '5091a24168424600bdd33b5cdd395c1163cd7200ddf10e1901267d3280ee78878dd877ce487f02da5baad382d69a77f44374c53bf680fed8'
       '24d2077a8635eff0ed10edf6590ea06befba17a2a58a13d0bde6d0f7610437ba5a5c017445458fb87742b486c50de8e3ded10bd1e137c100'
       '7dbc1bde09d1161ee2017db81bde0bd19af8c86f7558fca941176c42db21dae7f50de843517ac039c28304d03b9bc3af56e44b7346c53b00'
       '3dd01cbaa110ed2b0f03f4789496e2ff15df2e7b07a087a3742f444bb3c904f47037dcda4da1ab9ac9cf87494f0e3a8153ec7e977cbbf889'
       'd061198ad2d60dd10f5d552406e8b1283d3a879508d07b9b43ed85e8b214d07bbbe13ab09c239703f4de28ed469673e41240eff48ea1e51c'
       '8ffa242da007a3f491a6303474408f46e96688ee3787db895cb66a437a1d16d3d383d6d6828d7a955a6304a466e436e240a7057d1f738e86'
       'e500fa5073e8074d352b7640eff38e7288d6560207f4de285d0dd1be195704d0fbbda31ca2db170719a0f747696dd46ccd3b3ca011a0010d'
       '680468402340031ad008d08046800634a011a0018d000d68402340031a011ad0804680063402f4a9416f7b2239d364519d9a7bde21d517f9'
       '5a9c67f1423d359f3e705b8bb7dcec4bd7836a6fbbe4bf0ffab9b8305ca61bdce5a4f2225d01b4964ee8b2eb082e0dfae157a2d6d9e535ba'
       'ddd2eace4ee8b2d35d1bf4ba26571f9dbdb823169630cf49bbeceac52b823611593629782e6f96ed9b2f565ce61f95fa065a839dda5cba30'
       'fdff9fe297b725df7a5d7afeadd7c3bdc8f2ffd9403fe106602c6bea52f388aa6e03edc3f277db3f2ed9d9668128f1d7454fbb034d00faf5'
       'a6fdfa12d675f7bef03d8edcdbe2fd0635a268f1f308a0ef5fcbbb8e79bd4a5af217692f2c16114f2ebd77a58abe5f1ab42c7c2d7e6a2d78'
       'c7b67fb406a05d5cfbdb79368f8e9eb108ba7b19f99f07bd3a46025aaaa05f251d83b6e41392e50eef9c4b7239a0c36f701df43dd8467aed'
       '85544117fa45801eabe86f327eb4a2d7ed6dee1707bddfa39f35ac831e5d20586c0c4f9ea383cc309a3a5e87fae1d421eae323c8d143395a'
       'c2c1a1b11c2d8f6eea383be8033d43096d75b0676857eeb01c1deb880696c7c63a92926e7ab49c0df4e1d13b090fed8fde59eef8cdd431fb'
       'd7e7ffce78743404da1f8fb67b56d217051dcdb0f8fe0c4bb4fb7c7f86c5f210733dd0d539c34763ce306af4fa7386968591eb80beb4000d'
       '68402340031ad0800634a011a0ff066881c72c09a03f015a01324b0ae84f803680cc9245a0891d9343c70a1aef98eb1c2b68079239720968'
       '4a7a6e416fa029e9a905bd8126784c8c1c1168cc63a27144a0e9874fea7d67a0a9e969f59c80c6a7e7f8730e3aba1e01fda89c93f586b7ec'
       'd75f413d017301f47f0351151ac6a30da0a8967ea0ebf6406f11a0010d680468405f5eff003d18b478f33618b30000000049454e44ae4260'
       '82', 'hex')
 WHERE codigo_empresa = 1;

-- Weighing at chamber opening ("A" turns it on; scripts/run does, NORVA_DEMO_PESAGEM=0 turns it off).
UPDATE norva.config_norva SET gerar_estoque_abate = :'gerar_estoque_abate', utiliza_peso_abate_quarteio = 0;

-- Products: the half carcasses and their quarters.
INSERT INTO norva_ven.produto (codigo_produto, descricao, descricao_reduzida, unidade)
VALUES (10100, 'MEIA CARCAÇA BOVINA MACHO RESFRIADA', 'MEIA CARC MACHO', 'KG'),
       (10110, 'MEIA CARCAÇA BOVINA FÊMEA RESFRIADA', 'MEIA CARC FEMEA', 'KG'),
       (10201, 'TRASEIRO BOVINO RESFRIADO', 'TRASEIRO', 'KG'),
       (10202, 'PONTA DE AGULHA BOVINA RESFRIADA', 'PONTA AGULHA', 'KG'),
       (10203, 'DIANTEIRO BOVINO RESFRIADO', 'DIANTEIRO', 'KG');

INSERT INTO norva_pcp.parametros (codigo_empresa, bloqueia_quarteio_pesagem_conf, ph_minimo, ph_maximo, ph_maximo_nao_maturado,
                                  sequencial_produto_traseiro, sequencial_produto_ponta_agulha, sequencial_produto_dianteiro)
SELECT e.codigo_empresa, CASE e.codigo_empresa WHEN 1 THEN 2 ELSE 0 END, 5.40, 5.90, 0.50,
       (SELECT sequencial_produto FROM norva_ven.produto WHERE codigo_produto = 10201),
       (SELECT sequencial_produto FROM norva_ven.produto WHERE codigo_produto = 10202),
       (SELECT sequencial_produto FROM norva_ven.produto WHERE codigo_produto = 10203)
  FROM norva_fis.empresa e;

INSERT INTO norva_pec.parametros (codigo_empresa, utiliza_liberacao_camara, utiliza_desclassificacao_banda, digita_ph_coletor,
                                  tara_pesagem_carcaca, quantidade_etiquetas, local_imp_etq_rastreabilidade, observacao_checagem_ph)
VALUES (1, 1, 1, 1, 2.500, 1, 1,
        'Medir o pH no músculo Longissimus dorsi, entre a 12ª e a 13ª costela, com o eletrodo calibrado no início do turno.'),
       (2, 0, 0, 0, 2.400, 2, 0,
        'Medição de pH conforme PSO 008.');

-- Species, tares, destinations, motives ------------------------------------------------------------

INSERT INTO norva_pec.grupo_especie (descricao) VALUES ('BOVINOS'), ('BUBALINOS');

INSERT INTO norva_pec.especie_gado (codigo_empresa, descricao, sigla, sexo, id_grupo_especie, sequencial_produto)
SELECT e.codigo_empresa, s.descricao, s.sigla, s.sexo, g.id_grupo_especie, p.sequencial_produto
  FROM norva_fis.empresa e
 CROSS JOIN (VALUES ('BOI', 'BOI', 'M', 'BOVINOS', 10100), ('VACA', 'VACA', 'F', 'BOVINOS', 10110),
                    ('NOVILHA', 'NOV', 'F', 'BOVINOS', 10110), ('BÚFALO', 'BUF', 'M', 'BUBALINOS', 10100))
            s (descricao, sigla, sexo, grupo, produto)
  JOIN norva_pec.grupo_especie g ON g.descricao = s.grupo
  JOIN norva_ven.produto p ON p.codigo_produto = s.produto;

INSERT INTO norva_pec.tara_grupo_especie (codigo_empresa, id_grupo_especie, tara)
SELECT e.codigo_empresa, g.id_grupo_especie, CASE g.descricao WHEN 'BOVINOS' THEN 2.350 ELSE 2.800 END
  FROM norva_fis.empresa e CROSS JOIN norva_pec.grupo_especie g;

-- Internal market first: the export lists send their disqualified halves there.
INSERT INTO norva_pec.destino_abate (codigo_empresa, sigla, descricao, desclassifica_ph, resultado_classificacao, ordem)
SELECT codigo_empresa, 'MI', 'MERCADO INTERNO', 0, 'NR', 9 FROM norva_fis.empresa;

INSERT INTO norva_pec.destino_abate (codigo_empresa, sigla, descricao, desclassifica_ph, ph_minimo, limite_ph,
                                     resultado_classificacao, id_destino_desclassificacao, ordem)
SELECT e.codigo_empresa, d.sigla, d.descricao, 1, d.minimo, d.maximo, 'EX', mi.id_destino_abate, d.ordem
  FROM norva_fis.empresa e
 CROSS JOIN (VALUES ('UE', 'UNIÃO EUROPEIA (LISTA TRACES)', 5.40, 5.99, 1),
                    ('CHI', 'CHINA', 5.40, 6.20, 2),
                    ('LG', 'LISTA GERAL - OUTROS PAÍSES', 5.40, 6.40, 3)) d (sigla, descricao, minimo, maximo, ordem)
  JOIN norva_pec.destino_abate mi ON mi.codigo_empresa = e.codigo_empresa AND mi.sigla = 'MI';

INSERT INTO norva_pec.motivo_desclassificacao (sigla, descricao, ativo, visib_camara, visib_ph, visib_curral, visib_calha)
VALUES ('PHA', 'PH ACIMA DO PADRÃO', 1, 0, 1, 0, 0),
       ('PHB', 'PH ABAIXO DO PADRÃO', 1, 0, 1, 0, 0),
       ('HEM', 'HEMATOMA / CONTUSÃO', 1, 1, 0, 1, 1),
       ('CONT', 'CONTAMINAÇÃO GASTROINTESTINAL', 1, 1, 0, 0, 1),
       ('ABS', 'ABSCESSO VACINAL', 1, 1, 0, 0, 1),
       ('TEMP', 'TEMPERATURA ACIMA DE 7 °C', 1, 1, 1, 0, 0),
       ('GORD', 'ACABAMENTO DE GORDURA INSUFICIENTE', 1, 1, 0, 0, 0),
       ('CORT', 'CORTE ESCURO (DFD)', 1, 1, 1, 0, 0),
       ('CRON', 'DENTIÇÃO / CRONOLOGIA FORA DO PADRÃO', 1, 0, 0, 1, 0),
       ('PEL', 'RESTOS DE PELE', 0, 1, 0, 0, 1);

-- Stores, chambers, lines -------------------------------------------------------------------------

INSERT INTO norva_mat.almoxarifado (codigo_empresa, codigo_almoxarifado, descricao)
VALUES (1, 10, 'CÂMARAS DE RESFRIAMENTO'), (1, 20, 'ESTOQUE DE QUARTEIO'),
       (2, 10, 'CÂMARAS DE RESFRIAMENTO');

-- Four chambers of the first company; the fourth matures its carcasses.
INSERT INTO norva_mat.camara (codigo_camara, descricao, codigo_empresa, codigo_almoxarifado, capacidade,
                              temperatura_minima, temperatura_maxima, maturacao)
SELECT 100 + n, 'CÂMARA ' || lpad(n::text, 2, '0') || CASE n WHEN 4 THEN ' - MATURAÇÃO' ELSE ' - RESFRIAMENTO' END,
       1, 10, 600, 0, 4, CASE n WHEN 4 THEN 1 ELSE 0 END
  FROM generate_series(1, 4) n;

-- Eight rails per chamber, and the quartering stock's own address.
INSERT INTO norva_mat.endereco_almoxarifado (codigo_empresa, codigo_almoxarifado, id_camara, endereco, descricao)
SELECT 1, 10, c.id_camara, 'C' || lpad((c.codigo_camara - 100)::text, 2, '0') || '-T' || lpad(t::text, 2, '0'),
       c.descricao || ' - TRILHO ' || t
  FROM norva_mat.camara c CROSS JOIN generate_series(1, 8) t;
INSERT INTO norva_mat.endereco_almoxarifado (codigo_empresa, codigo_almoxarifado, endereco, descricao)
VALUES (1, 20, 'QUART-01', 'TENDAL DE QUARTEIO');

INSERT INTO norva_pcp.linha_producao (codigo_empresa, descricao, tipo_processo, codigo_fabrica, codigo_almoxarifado_producao,
                                      id_endereco_almoxarifado)
VALUES (1, 'ABATE BOVINOS', 'M', 1, 10, NULL),
       (1, 'ABATE BUBALINOS', 'M', 1, 10, NULL),
       (1, 'TENDAL QUARTEIO', 'T', 1, 20,
        (SELECT id_endereco_almoxarifado FROM norva_mat.endereco_almoxarifado WHERE endereco = 'QUART-01')),
       (1, 'DESOSSA', 'D', 1, 20, NULL),
       (2, 'ABATE BOVINOS - SERRA AZUL', 'M', 2, 10, NULL),
       (2, 'TENDAL - SERRA AZUL', 'T', 2, 10, NULL);

-- People ------------------------------------------------------------------------------------------

INSERT INTO norva_ven.entidade (codigo_entidade, nome, tipo_pessoa, cidade, uf)
VALUES (5001, 'MARIA APARECIDA DOS SANTOS', 'F', 'Barra do Garças', 'MT'),
       (5002, 'JOÃO CARLOS PEREIRA', 'F', 'Barra do Garças', 'MT'),
       (5003, 'ANTÔNIO FERREIRA LIMA', 'F', 'Barra do Garças', 'MT'),
       (5004, 'LUCIANA MOREIRA COSTA', 'F', 'Barra do Garças', 'MT'),
       (5005, 'RAIMUNDO NONATO SILVA', 'F', 'Araguaína', 'TO');

-- Producers of the lots.
INSERT INTO norva_ven.entidade (codigo_entidade, nome, tipo_pessoa, cidade, uf)
SELECT 7000 + n,
       (ARRAY['FAZENDA SANTA FÉ', 'FAZENDA BOA ESPERANÇA', 'AGROPECUÁRIA RIO DAS MORTES', 'FAZENDA TRÊS MARIAS',
              'FAZENDA SÃO JOÃO', 'FAZENDA ÁGUA LIMPA', 'AGROPECUÁRIA CERRADO VERDE', 'FAZENDA PRIMAVERA',
              'FAZENDA CAPÃO BONITO', 'FAZENDA SERRA DOURADA'])[n],
       'J', 'Nova Xavantina', 'MT'
  FROM generate_series(1, 10) n;

-- The inspector may write carcasses off and print second copies; the supervisor only writes off;
-- the rail operator (the application login) only prints; the others may do neither.
INSERT INTO norva_rh.funcionario (id_entidade, codigo_empresa, matricula, cargo, username,
                                  permite_baixa_carcaca_manual, permite_impressao_2_via, data_admissao)
SELECT en.id_entidade, f.empresa, f.matricula, f.cargo, f.username, f.baixa, f.segunda_via, DATE '2019-03-01'
  FROM (VALUES (5001, 1, '000184', 'INSPETORA DE QUALIDADE', 'INSPETOR', 1, 1),
               (5002, 1, '000231', 'OPERADOR DE TENDAL', :'app_user', 0, 1),
               (5003, 1, '000305', 'INSPETOR DE QUALIDADE', NULL, 0, 0),
               (5004, 1, '000112', 'SUPERVISORA DE QUALIDADE', 'SUPERVISOR', 1, 0),
               (5005, 2, '000047', 'INSPETOR DE QUALIDADE', NULL, 0, 0))
       f (codigo, empresa, matricula, cargo, username, baixa, segunda_via)
  JOIN norva_ven.entidade en ON en.codigo_entidade = f.codigo;

-- Database users: the supervisor's login; the inspector works for the first company only and may
-- not delete.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = 'SUPERVISOR') THEN
        CREATE ROLE "SUPERVISOR";
    END IF;
END
$$;
\if :{?senha_usuario}
ALTER ROLE "SUPERVISOR" LOGIN PASSWORD :'senha_usuario';
\endif

INSERT INTO norva.usuario_empresa (usuario, codigo_empresa) VALUES ('INSPETOR', 1);
INSERT INTO norva.usuario_direito (usuario, no_insert, no_update, no_delete) VALUES ('INSPETOR', 0, 0, 1);

INSERT INTO norva_pcp.usuario_linha_producao (usuario, id_linha_producao)
SELECT u.usuario, l.id_linha_producao
  FROM norva_pcp.linha_producao l
 CROSS JOIN (VALUES (:'app_user'), ('INSPETOR'), ('SUPERVISOR')) u (usuario)
 WHERE l.tipo_processo = 'T';

-- The slaughter day --------------------------------------------------------------------------------

-- Twenty lots of fifty animals on the cattle line of the first company.
INSERT INTO norva_pec.lote_abate (codigo_empresa, id_linha_producao, data_abate, sequencia, numero_lote,
                                  id_entidade_produtor, numero_gta, quantidade_animais)
SELECT 1, l.id_linha_producao, d.data_abate, n, to_char(d.data_abate, 'YYMMDD') || lpad(n::text, 2, '0'),
       (SELECT id_entidade FROM norva_ven.entidade WHERE codigo_entidade = 7000 + 1 + (n - 1) % 10),
       'MT-' || lpad((418203 + n * 37)::text, 7, '0'), 50
  FROM generate_series(1, 20) n
 CROSS JOIN demo_dia d
 CROSS JOIN norva_pcp.linha_producao l
 WHERE l.descricao = 'ABATE BOVINOS';

-- One thousand animals: sequence n is the n-th animal of the day, in lot (n - 1) / 50 + 1.
CREATE TEMP TABLE demo_animal AS
SELECT n,
       (n - 1) / 50 + 1 AS lote,
       -- spread weights and pH-independent traits deterministically
       (n * 7919) % 1000 AS sorte
  FROM generate_series(1, 1000) n;

INSERT INTO norva_pec.dia (codigo_empresa, id_lote_abate, numero_dia, numero_brinco, data_emissao)
SELECT 1, la.id_lote_abate, lpad((51200000 + a.n * 13)::text, 9, '0'),
       'BR' || lpad((76001234 + a.n * 7)::text, 13, '0'), d.data_abate - interval '2 days'
  FROM demo_animal a
 CROSS JOIN demo_dia d
  JOIN norva_pec.lote_abate la ON la.sequencia = a.lote AND la.data_abate = d.data_abate;

INSERT INTO norva_pec.carcaca_pesagem (codigo_empresa, data_abate, cracha, peso1, peso2, data_pesagem, usuario_pesagem, nome_terminal)
SELECT 1, d.data_abate, lpad(a.n::text, 4, '0'),
       118 + (a.sorte % 400) / 10.0, 117 + ((a.sorte * 3) % 400) / 10.0,
       d.data_abate + interval '6 hours' + a.n * interval '26 seconds', 'BALANCA', 'BAL-ABATE-01'
  FROM demo_animal a CROSS JOIN demo_dia d;

-- Chambers fill in the order of the slaughter, 250 carcasses each, eight rails per chamber. Lots 1-8
-- go to the European list, 9-13 to China, 14-17 to the general list, 18-20 to the internal market;
-- about one carcass in fifty was already disqualified on the slaughter line.
INSERT INTO norva_pec.registro_abate (codigo_empresa, id_linha_producao, data_abate, id_lote_abate, sequencia_abate, id_dia,
                                      id_especie, id_carcaca_pesagem, cracha, data_hora_abate, resultado_classificacao,
                                      id_destino_abate, id_endereco_almoxarifado)
SELECT 1, la.id_linha_producao, d.data_abate, la.id_lote_abate, a.n, di.id_dia,
       (SELECT id_especie_gado FROM norva_pec.especie_gado
         WHERE codigo_empresa = 1 AND sigla = (ARRAY['BOI', 'BOI', 'VACA', 'NOV'])[1 + a.sorte % 4]),
       cp.id_carcaca_pesagem, cp.cracha, cp.data_pesagem,
       CASE WHEN a.sorte % 50 = 7 THEN 'NE' WHEN a.lote > 17 THEN 'NR' ELSE 'EX' END,
       de.id_destino_abate, en.id_endereco_almoxarifado
  FROM demo_animal a
 CROSS JOIN demo_dia d
  JOIN norva_pec.lote_abate la ON la.sequencia = a.lote AND la.data_abate = d.data_abate
  JOIN norva_pec.dia di ON di.numero_dia = lpad((51200000 + a.n * 13)::text, 9, '0')
  JOIN norva_pec.carcaca_pesagem cp ON cp.cracha = lpad(a.n::text, 4, '0') AND cp.data_abate = d.data_abate
  JOIN norva_pec.destino_abate de
    ON de.codigo_empresa = 1
   AND de.sigla = CASE WHEN a.lote <= 8 THEN 'UE' WHEN a.lote <= 13 THEN 'CHI' WHEN a.lote <= 17 THEN 'LG' ELSE 'MI' END
  JOIN norva_mat.endereco_almoxarifado en
    ON en.endereco = 'C' || lpad(((a.n - 1) / 250 + 1)::text, 2, '0') || '-T' || lpad((((a.n - 1) % 250) / 32 + 1)::text, 2, '0');

UPDATE norva_pec.carcaca_pesagem cp
   SET id_registro_abate = r.id_registro_abate
  FROM norva_pec.registro_abate r
 WHERE r.id_carcaca_pesagem = cp.id_carcaca_pesagem;

-- What disqualified those carcasses on the line.
INSERT INTO norva_pec.historico_anomalia (id_registro_abate, motivo_desclassificacao, resultado_classificacao, ponto_controle,
                                          banda, manual, usuario_criacao, data_criacao)
SELECT r.id_registro_abate, CASE WHEN r.sequencia_abate % 2 = 0 THEN 'CONT' ELSE 'HEM' END, 'NE',
       CASE WHEN r.sequencia_abate % 2 = 0 THEN 'CAL' ELSE 'CUR' END, 'AB', 0, 'CLASSIFICACAO', r.data_hora_abate
  FROM norva_pec.registro_abate r
 WHERE r.resultado_classificacao = 'NE';

-- Three animals of lot 5 slaughtered apart, hanging in the second chamber.
INSERT INTO norva_pec.abate_sanitario (codigo_empresa, id_lote_abate, data_abate, sequencia, numero_brinco, motivo,
                                       id_endereco_almoxarifado)
SELECT 1, la.id_lote_abate, la.data_abate, s, 'BR' || lpad((76009900 + s)::text, 13, '0'), 'CLAUDICAÇÃO',
       (SELECT id_endereco_almoxarifado FROM norva_mat.endereco_almoxarifado WHERE endereco = 'C02-T08')
  FROM norva_pec.lote_abate la CROSS JOIN generate_series(1, 3) s
 WHERE la.sequencia = 5;

-- The day's chamber openings, as the list generates them: each chamber closed when its last carcass
-- hung, the first two opened in the afternoon by the inspector. The second chamber's halves have all
-- their pH recorded and the first chamber's first forty carcasses too, so that the filled sheet and
-- the check record have something to show; the rest waits for the inspector.
SELECT pkg_historico_abertura_camara.gera_historico_abertura_camara(l.id_linha_producao, d.data_abate)
  FROM norva_pcp.linha_producao l CROSS JOIN demo_dia d
 WHERE l.descricao = 'ABATE BOVINOS' \g /dev/null

UPDATE norva_pec.historico_abertura_camara h
   SET data_fechamento_camara = h.data_abate + interval '6 hours' + (c.codigo_camara - 100) * 250 * interval '26 seconds',
       sequencia_fechamento = c.codigo_camara - 100,
       data_abertura_camara = CASE WHEN c.codigo_camara <= 102
                                   THEN h.data_abate + interval '14 hours' + (c.codigo_camara - 101) * interval '35 minutes' END,
       sequencia_abertura = CASE WHEN c.codigo_camara <= 102 THEN c.codigo_camara - 100 END,
       data_inicio_coleta = CASE WHEN c.codigo_camara <= 102
                                 THEN h.data_abate + interval '14 hours 5 minutes' + (c.codigo_camara - 101) * interval '35 minutes' END,
       id_entidade_funcionario = CASE WHEN c.codigo_camara <= 102
                                      THEN (SELECT id_entidade FROM norva_ven.entidade WHERE codigo_entidade = 5001) END
  FROM norva_mat.camara c
 WHERE c.id_camara = h.id_camara;

SELECT pkg_historico_abertura_camara.gera_hist_abertura_camara_item(h.id_historico_abertura_camara)
  FROM norva_pec.historico_abertura_camara h \g /dev/null

-- Most halves between 5.45 and 5.94, about one in eleven dark-cutting (6.05 to 6.55); the server
-- classifies each as it is written.
UPDATE norva_pec.historico_abertura_camara_item i
   SET valor_ph = CASE WHEN (r.sequencia_abate * 7 + i.banda) % 11 = 0 THEN 6.05 + (r.sequencia_abate % 6) / 10.0
                       ELSE 5.45 + ((r.sequencia_abate * 37 + i.banda * 11) % 50) / 100.0 END
  FROM norva_pec.registro_abate r, norva_pec.historico_abertura_camara h, norva_mat.camara c
 WHERE r.id_registro_abate = i.id_registro_abate
   AND h.id_historico_abertura_camara = i.id_historico_abertura_camara
   AND c.id_camara = h.id_camara
   AND (c.codigo_camara = 102 OR (c.codigo_camara = 101 AND r.sequencia_abate <= 40));

-- Production of the day: an active rail table per company, a deboning table made to order --------

INSERT INTO norva_pcp.tabela_pcp (codigo_empresa, id_linha_producao, origem, data_producao, descricao)
SELECT l.codigo_empresa, l.id_linha_producao, CASE l.tipo_processo WHEN 'T' THEN 'T' ELSE 'D' END, d.data_abate,
       l.descricao || ' ' || to_char(d.data_abate, 'DD/MM/YYYY')
  FROM norva_pcp.linha_producao l CROSS JOIN demo_dia d
 WHERE l.tipo_processo IN ('T', 'D');

INSERT INTO norva_pcp.historico_horas_tabela_pcp (id_tabela_pcp, situacao, data_inicio, usuario)
SELECT t.id_tabela_pcp, 'A', t.data_producao + interval '5 hours', :'app_user'
  FROM norva_pcp.tabela_pcp t;

INSERT INTO norva_ven.ordem_venda (codigo_empresa, numero, id_entidade_cliente, data_emissao)
SELECT 1, 88015, (SELECT id_entidade FROM norva_ven.entidade WHERE codigo_entidade = 7003), d.data_abate - interval '3 days'
  FROM demo_dia d;

INSERT INTO norva_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto, quantidade, id_ordem_venda)
SELECT t.id_tabela_pcp, p.sequencial_produto, 12000, (SELECT id_ordem_venda FROM norva_ven.ordem_venda WHERE numero = 88015)
  FROM norva_pcp.tabela_pcp t JOIN norva_ven.produto p ON p.codigo_produto = 10201
 WHERE t.origem = 'D';

INSERT INTO norva_pcp.ordem_producao (codigo_empresa, id_tabela_pcp, sequencial_produto, data_producao, quantidade)
SELECT t.codigo_empresa, t.id_tabela_pcp, p.sequencial_produto, t.data_producao, 12000
  FROM norva_pcp.tabela_pcp t JOIN norva_ven.produto p ON p.codigo_produto = 10201
 WHERE t.origem = 'D';

INSERT INTO norva_pcp.parametro_lote (codigo_empresa, descricao, dias_validade, temperatura)
SELECT codigo_empresa, 'CARNE BOVINA COM OSSO RESFRIADA', 15, 'CONSERVAR DE 0 °C A 7 °C' FROM norva_fis.empresa;

-- The station ----------------------------------------------------------------------------------------

INSERT INTO norva_pcp.balanca (nome_modelo_balanca, rotina, forma_envio_peso)
VALUES ('TRILHO AÉREO 500 KG', 'G', 0), ('TRILHO AÉREO 500 KG (REDE)', 'G', 0);

-- The same station works for both companies: readers on serial ports, pH meter sending
-- "pH 5.62 23.1C" (the value at position 4, four characters, two decimals), rail scale on a serial line and on TCP
-- sending STX, "S" or "U", seven digits with three implied decimals, ETX.
INSERT INTO norva_pcp.parametro_balanca (codigo_empresa, estacao, balanca,
        armazena_buffer, bits_dados, bits_parada, bits_segundos, caracter_estab, caracter_zerada, controle_fluxo,
        inicio_string, fim_string, numero_decimais, paridade, posicoes_estab, posicoes_peso, quantidade_verificacao_peso,
        sleep, tamanho_string, utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao, variacao_verificacao_peso,
        porta_leitor, tipo_leitor, string_inicio_leitor, string_fim_leitor, bits_segundos_leitor, bits_dados_leitor,
        bits_parada_leitor, paridade_leitor, controle_fluxo_leitor, enviar_feedback_leitor_serial, utiliza_rfid,
        ativa_leitor_2,
        utiliza_leitor_ph, tipo_leitor_ph, porta_leitor_ph, bits_segundos_leitor_ph, bits_dados_leitor_ph,
        bits_parada_leitor_ph, paridade_leitor_ph, controle_fluxo_leitor_ph, string_inicio_leitor_ph, string_fim_leitor_ph,
        tamanho_string_leitor_ph, tamanho_medicao_ph, posicao_inicio_medicao_ph, numero_decimais_medicao_ph,
        equip_clas_utiliza, usa_spool_impressao_etiqueta, terminal_sem_porta_serial, trocar_prod_balanca_zerada,
        porta_impressora_1, porta_impressora_2)
SELECT e.codigo_empresa, :'estacao', 'TRILHO AÉREO 500 KG',
       0, 8, 1, 9600, 'S', 'U', 'NENHUM',
       2, 3, 3, 'NENHUM', 2, 3, 3,
       0, 7, 1, 1, 0,
       :'porta_leitor', 'S', NULL, NULL, 9600, 8,
       1, 'NENHUM', 'NENHUM', 0, 0,
       0,
       1, 'S', :'porta_ph', 9600, 8,
       1, 'NENHUM', 'NENHUM', NULL, NULL,
       13, 4, 4, 2,
       0, 0, 0, 0,
       'LPT1', NULL
  FROM norva_fis.empresa e;

-- Two scales at the station: the serial one is the default, the network one is chosen with F6.
INSERT INTO norva_pcp.parametro_balanca_item (id_parametro_balanca, id_balanca, padrao, comunicacao, porta, ip, ip_porta,
                                              detectar_porta_serial, tamanho_buffer)
SELECT p.id_parametro_balanca, b.id_balanca, CASE b.nome_modelo_balanca WHEN 'TRILHO AÉREO 500 KG' THEN 1 ELSE 0 END,
       CASE b.nome_modelo_balanca WHEN 'TRILHO AÉREO 500 KG' THEN 'S' ELSE 'I' END,
       CASE b.nome_modelo_balanca WHEN 'TRILHO AÉREO 500 KG' THEN :'balanca_serial' END,
       CASE b.nome_modelo_balanca WHEN 'TRILHO AÉREO 500 KG' THEN NULL ELSE :'balanca_ip' END,
       CASE b.nome_modelo_balanca WHEN 'TRILHO AÉREO 500 KG' THEN NULL ELSE :'balanca_porta'::numeric END, 0, 0
  FROM norva_pcp.parametro_balanca p CROSS JOIN norva_pcp.balanca b
 WHERE p.estacao = :'estacao';

-- Carcass labels -------------------------------------------------------------------------------------

-- The classification label of a half carcass, one label per half and piece (the pH screen keeps the
-- bands and pieces the operator ticks through the BANDA and ORIGEM columns). The new-style layout is
-- a ZPL template per printer resolution (100 x 75 mm: 8, 12 and 24 dots a millimetre); its
-- DESCRICAO_DESTINO column comes as hexadecimal UTF-16LE, so that the accents of the destination reach
-- the printer. The old-style layout writes three text lines over the same data; its columns are
-- quoted in upper case because its fields name them so.
INSERT INTO norva_ven.layout_exp (id_layout_exp, descricao, tipo, ativo, novo_layout, sql, layout_etiqueta,
                                  layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (nextval('norva_ven.sq_layout_exp'), 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (ZPL)', 'E', 1, 1,
$sql$SELECT /*PRG #8214*/ B.BANDA,
       O.ORIGEM,
       O.PECA,
       DECODE(B.BANDA, 1, 'A', 'B') BANDA_LETRA,
       R.CRACHA,
       R.SEQUENCIA_ABATE,
       TO_CHAR(R.DATA_ABATE, 'DD/MM/YYYY') DATA_ABATE,
       LA.NUMERO_LOTE LOTE,
       (SELECT SUBSTR(P.NOME, 1, 40) FROM NORVA_VEN.ENTIDADE P WHERE P.ID_ENTIDADE = LA.ID_ENTIDADE_PRODUTOR) PRODUTOR,
       (SELECT EG.DESCRICAO FROM NORVA_PEC.ESPECIE_GADO EG WHERE EG.ID_ESPECIE_GADO = R.ID_ESPECIE) ESPECIE,
       TO_CHAR(DECODE(B.BANDA, 1, CP.PESO1, CP.PESO2), 'FM990D0', 'NLS_NUMERIC_CHARACTERS='',.''') PESO,
       D.SIGLA CLASSIFICACAO,
       NORVA_VEN.PKG_LAYOUT_EXP.TEXTO_HEX_UTF16LE(D.DESCRICAO) DESCRICAO_DESTINO,
       NVL(E.NOME_FANTASIA, E.RAZAO_SOCIAL) EMPRESA,
       E.SIF,
       'R' || LPAD(TO_CHAR(R.ID_REGISTRO_ABATE), 13, '0') || B.BANDA || O.ORIGEM CODIGO_BARRAS
  FROM NORVA_PEC.CARCACA_PESAGEM CP,
       NORVA_PEC.REGISTRO_ABATE R,
       NORVA_PEC.LOTE_ABATE LA,
       NORVA_FIS.EMPRESA E,
       (SELECT 1 BANDA FROM DUAL UNION ALL SELECT 2 FROM DUAL) B,
       (SELECT 1 ORIGEM, 'TRASEIRO' PECA FROM DUAL
        UNION ALL SELECT 2, 'PONTA DE AGULHA' FROM DUAL
        UNION ALL SELECT 3, 'DIANTEIRO' FROM DUAL) O,
       (SELECT D.ID_DESTINO_ABATE, D.SIGLA, D.DESCRICAO FROM NORVA_PEC.DESTINO_ABATE D) D
 WHERE CP.ID_CARCACA_PESAGEM = :ID_CARCACA_PESAGEM
   AND R.ID_CARCACA_PESAGEM = CP.ID_CARCACA_PESAGEM
   AND R.DATA_ABATE = :DATA_ABATE
   AND LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE
   AND E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
   AND D.ID_DESTINO_ABATE = NVL(DECODE(B.BANDA, 1, R.PROCEDENCIA_FINAL, NVL(R.PROCEDENCIA_FINAL_B, R.PROCEDENCIA_FINAL)),
                               DECODE(B.BANDA, 1, R.ID_DESTINO_ABATE, NVL(R.ID_DESTINO_ABATE_B, R.ID_DESTINO_ABATE)))
 ORDER BY B.BANDA, O.ORIGEM$sql$,
$zpl$^XA
^CI28
^PW800
^LL600
^LH0,0
^FO24,20^A0N,30,30^FD<<EMPRESA>>  SIF <<SIF>>^FS
^FO24,56^GB752,3,3^FS
^FO24,64^A0N,44,44^FD<<CLASSIFICACAO>>^FS
^FO24,110^A0N,34,34^FD<<UNICODE DESCRICAO_DESTINO>>^FS
^FO24,160^A0N,30,30^FDCRACHÁ <<CRACHA>>   SEQ. <<SEQUENCIA_ABATE>>   BANDA <<BANDA_LETRA>>^FS
^FO24,200^A0N,30,30^FD<<PECA>>   <<ESPECIE>>^FS
^FO24,240^A0N,30,30^FDABATE <<DATA_ABATE>>   LOTE <<LOTE>>^FS
^FO24,280^A0N,30,30^FDPESO <<PESO>> KG^FS
^FO24,320^A0N,24,24^FD<<PRODUTOR>>^FS
^FO60,370^BY2^BCN,150,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^PQ1
^XZ$zpl$,
$zpl$^XA
^CI28
^PW1200
^LL900
^LH0,0
^FO36,30^A0N,45,45^FD<<EMPRESA>>  SIF <<SIF>>^FS
^FO36,84^GB1128,4,4^FS
^FO36,96^A0N,66,66^FD<<CLASSIFICACAO>>^FS
^FO36,165^A0N,51,51^FD<<UNICODE DESCRICAO_DESTINO>>^FS
^FO36,240^A0N,45,45^FDCRACHÁ <<CRACHA>>   SEQ. <<SEQUENCIA_ABATE>>   BANDA <<BANDA_LETRA>>^FS
^FO36,300^A0N,45,45^FD<<PECA>>   <<ESPECIE>>^FS
^FO36,360^A0N,45,45^FDABATE <<DATA_ABATE>>   LOTE <<LOTE>>^FS
^FO36,420^A0N,45,45^FDPESO <<PESO>> KG^FS
^FO36,480^A0N,36,36^FD<<PRODUTOR>>^FS
^FO90,555^BY3^BCN,225,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^PQ1
^XZ$zpl$,
$zpl$^XA
^CI28
^PW2400
^LL1800
^LH0,0
^FO72,60^A0N,90,90^FD<<EMPRESA>>  SIF <<SIF>>^FS
^FO72,168^GB2256,9,9^FS
^FO72,192^A0N,132,132^FD<<CLASSIFICACAO>>^FS
^FO72,330^A0N,102,102^FD<<UNICODE DESCRICAO_DESTINO>>^FS
^FO72,480^A0N,90,90^FDCRACHÁ <<CRACHA>>   SEQ. <<SEQUENCIA_ABATE>>   BANDA <<BANDA_LETRA>>^FS
^FO72,600^A0N,90,90^FD<<PECA>>   <<ESPECIE>>^FS
^FO72,720^A0N,90,90^FDABATE <<DATA_ABATE>>   LOTE <<LOTE>>^FS
^FO72,840^A0N,90,90^FDPESO <<PESO>> KG^FS
^FO72,960^A0N,72,72^FD<<PRODUTOR>>^FS
^FO180,1110^BY6^BCN,450,Y,N,N^FD<<CODIGO_BARRAS>>^FS
^PQ1
^XZ$zpl$),
       (nextval('norva_ven.sq_layout_exp'), 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (TEXTO)', 'E', 1, 0,
$sql$SELECT /*PRG #8214*/ B.BANDA,
       O.ORIGEM,
       O.PECA "PECA",
       D.SIGLA "CLASSIFICACAO",
       D.DESCRICAO "DESTINO",
       R.CRACHA "CRACHA",
       R.SEQUENCIA_ABATE "SEQUENCIA",
       R.DATA_ABATE "DATA_ABATE",
       DECODE(B.BANDA, 1, CP.PESO1, CP.PESO2) "PESO",
       DECODE(B.BANDA, 1, 'A', 'B') "BANDA_LETRA",
       'R' || LPAD(TO_CHAR(R.ID_REGISTRO_ABATE), 13, '0') || B.BANDA || O.ORIGEM "CODIGO_BARRAS"
  FROM NORVA_PEC.CARCACA_PESAGEM CP,
       NORVA_PEC.REGISTRO_ABATE R,
       NORVA_PEC.LOTE_ABATE LA,
       NORVA_FIS.EMPRESA E,
       (SELECT 1 BANDA FROM DUAL UNION ALL SELECT 2 FROM DUAL) B,
       (SELECT 1 ORIGEM, 'TRASEIRO' PECA FROM DUAL
        UNION ALL SELECT 2, 'PONTA DE AGULHA' FROM DUAL
        UNION ALL SELECT 3, 'DIANTEIRO' FROM DUAL) O,
       (SELECT D.ID_DESTINO_ABATE, D.SIGLA, D.DESCRICAO FROM NORVA_PEC.DESTINO_ABATE D) D
 WHERE CP.ID_CARCACA_PESAGEM = :ID_CARCACA_PESAGEM
   AND R.ID_CARCACA_PESAGEM = CP.ID_CARCACA_PESAGEM
   AND R.DATA_ABATE = :DATA_ABATE
   AND LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE
   AND E.CODIGO_EMPRESA = R.CODIGO_EMPRESA
   AND D.ID_DESTINO_ABATE = NVL(DECODE(B.BANDA, 1, R.PROCEDENCIA_FINAL, NVL(R.PROCEDENCIA_FINAL_B, R.PROCEDENCIA_FINAL)),
                               DECODE(B.BANDA, 1, R.ID_DESTINO_ABATE, NVL(R.ID_DESTINO_ABATE_B, R.ID_DESTINO_ABATE)))
 ORDER BY B.BANDA, O.ORIGEM$sql$, NULL, NULL, NULL);

INSERT INTO norva_ven.layout_exp_registro (id_layout_exp, ordem, descricao, fixo)
SELECT l.id_layout_exp, r.ordem, r.descricao, r.fixo
  FROM norva_ven.layout_exp l
 CROSS JOIN (VALUES (1, 'CLASSIFICAÇÃO', 1), (2, 'PESO E SEQUÊNCIA', 0), (3, 'IDENTIFICAÇÃO', 1)) r (ordem, descricao, fixo)
 WHERE l.descricao = 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (TEXTO)';

INSERT INTO norva_ven.layout_exp_campo (id_layout_exp_registro, ordem, tipo, formato, tamanho, conteudo, nome,
                                        elimina_espaco_vazio)
SELECT r.id_layout_exp_registro, c.ordem, c.tipo, c.formato, c.tamanho, c.conteudo, c.nome, c.elimina
  FROM norva_ven.layout_exp l
  JOIN norva_ven.layout_exp_registro r ON r.id_layout_exp = l.id_layout_exp
  JOIN (VALUES (1, 1, 'C', NULL, 10, 'CLASSIF.:', 'ROTULO CLASSIFICACAO', 0),
               (1, 2, 'V', NULL, 4, 'CLASSIFICACAO', 'CLASSIFICACAO', 0),
               (1, 3, 'V', NULL, 30, 'DESTINO', 'DESTINO', 0),
               (2, 1, 'C', NULL, 5, 'PESO ', 'ROTULO PESO', 0),
               (2, 2, 'V', '990D0', 8, 'PESO', 'PESO', 1),
               (2, 3, 'C', NULL, 6, ' KG - ', 'UNIDADE', 0),
               (2, 4, 'V', NULL, 16, 'PECA', 'PECA', 0),
               (2, 5, 'C', NULL, 8, ' BANDA ', 'ROTULO BANDA', 0),
               (2, 6, 'V', NULL, 1, 'BANDA_LETRA', 'BANDA', 0),
               (2, 7, 'C', NULL, 7, ' SEQ. ', 'ROTULO SEQUENCIA', 0),
               (2, 8, 'V', '0000', 5, 'SEQUENCIA', 'SEQUENCIA', 1),
               (3, 1, 'V', NULL, 6, 'CRACHA', 'CRACHA', 0),
               (3, 2, 'V', 'DD/MM/YYYY', 11, 'DATA_ABATE', 'DATA ABATE', 0),
               (3, 3, 'V', NULL, 16, 'CODIGO_BARRAS', 'CODIGO DE BARRAS', 0))
       c (registro, ordem, tipo, formato, tamanho, conteudo, nome, elimina) ON c.registro = r.ordem
 WHERE l.descricao = 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (TEXTO)';

-- The first company prints its classification labels with the new-style layout, one copy each.
UPDATE norva_pec.parametros p
   SET layout_etiqueta_classificacao = l.id_layout_exp, quantidade_etiquetas = 1
  FROM norva_ven.layout_exp l
 WHERE p.codigo_empresa = 1
   AND l.descricao = 'ETIQUETA CLASSIFICAÇÃO MEIA CARCAÇA (ZPL)';

UPDATE norva_pcp.parametro_balanca SET resolucao_impressora_zebra = '1' WHERE estacao = :'estacao';

-- The demo plant keeps the scale's evidence of every confirmed weighing.
UPDATE norva.config_norva SET guarda_evidencia_pesagem = 1;

-- The pH entry screen shows the live chamber view beside the items.
UPDATE norva.config_norva SET mostra_painel_camara = 1;

-- Second copies of the carcass labels show the label before it is printed.
UPDATE norva.config_norva SET mostra_previa_etiqueta = 1;


COMMIT;

ANALYZE;
