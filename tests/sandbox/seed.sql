-- Fixture of the stand-in's tests: two firms, two queries (one in March, one in April 2016),
-- the March query's journal entry, and one outgoing tax invoice in the register.
insert into firm (id, edrpou, dept, name) values (101, '12345678', 0, 'ТОВ "Ромашка"');
insert into firm (id, edrpou, dept, name) values (102, '87654321', 1, 'ПП "Калина"');

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (10, 'A0000000-0000-0000-0000-000000000010', '7435', 'P2000201', null, '2016-03-15 10:00:00', '2016-03-15', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (10, 1, 1, 'TAB1_A1', '11111111');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (10, 1, 2, 'TAB1_A1', '22222222');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (10, 1, 2, 'TAB1_A2', '222222222222');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (10, 1, 3, 'TAB1_A1', '33333333');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (10, 1, 4, 'TAB1_A1', '11111111');
insert into govqry (code, idorg, IDPART, TODATE, FORDATE, FILENAME, CARDCODE, formcode)
  values (5, 101, 0, '2016-03-15', '2016-03-15', '', 10, 7435);
set generator gen_govqry_id to 5;

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (11, 'A0000000-0000-0000-0000-000000000011', '7435', 'P2000201', null, '2016-04-02 09:00:00', '2016-04-02', '12345678');
insert into docrow (cardcode, tabno, rowno, fieldname, fieldvalue) values (11, 1, 1, 'TAB1_A1', '55555555');

insert into card (code, EXDOCID, FORMCODE, CHARCODE, IDPARENT, CRTDATE, PERDATE, FIRM_EDRPOU)
  values (20, null, '', 'J1201009', null, '2016-03-10 12:00:00', '2016-03-10', '12345678');
insert into docfield (cardcode, fieldname, fieldvalue) values (20, 'EDR_POK', '44444444');
insert into docfield (cardcode, fieldname, fieldvalue) values (20, 'N3', 'ТОВ "Покупець"');
insert into docfield (cardcode, fieldname, fieldvalue) values (20, 'N11', '10.03.2016');
insert into docfield (cardcode, fieldname, fieldvalue) values (20, 'N2_11', '17');
insert into reestr (id, firm_edrpou, doctype, direction, docdate, cardcode) values (1, '12345678', 10100, 1, '2016-03-10', 20);

-- The firm's M.E.Doc user: a start with another login or password is refused.
insert into medoc_user (login, password) values ('Бухгалтер', 'pw 1-Пароль');
commit;
